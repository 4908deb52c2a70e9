/*
 * Prepares an HTTP client for JSON answers by widening its accepted content types, then logs the
 * resulting set, so the log already includes whatever extra types the caller passed.
 */
#include "ads/JSONClientSetup.h"

#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"

namespace JSONClientSetup {

void apply(HTTPClient& client, std::initializer_list<std::string> moreTypes) {
    client.setResponseSerializer(HTTPClient::ResponseSerializer::JSON);
    client.addAcceptableContentTypes({"text/plain", "text/html"});
    if (moreTypes.size() > 0) client.addAcceptableContentTypes(moreTypes);
    TLOG_INFO("acceptableContentTypes={}", client.acceptableContentTypesDescription());
}

} // namespace JSONClientSetup
