#pragma once
// The answer handling the backend clients share: JSON, also when served as "text/plain" or "text/html".

#include <initializer_list>
#include <string>

class HTTPClient;

namespace JSONClientSetup {

// Sets the JSON serializer, accepts the text types and `moreTypes` too, and logs what is accepted.
void apply(HTTPClient& client, std::initializer_list<std::string> moreTypes = {});

} // namespace JSONClientSetup
