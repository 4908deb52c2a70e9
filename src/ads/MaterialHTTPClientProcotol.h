#pragma once
// What the remote-configuration client tells the object that asked for a configuration.

#include "platform/core/HTTPError.h"
#include "platform/core/Value.h"

class MaterialHTTPClient;

class MaterialHTTPClientProcotol {
public:
    virtual ~MaterialHTTPClientProcotol() = default;
    // A configuration was delivered, freshly fetched or from the disk copy after a failed fetch.
    virtual void materialHTTPClient(MaterialHTTPClient& client, const ValueDictionary& didGotConfig) = 0;
    // The fetch failed and there is no disk copy.
    virtual void materialHTTPClient(MaterialHTTPClient& client, const HTTPError& didFailWithError) = 0;
};
