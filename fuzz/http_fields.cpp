// Header values and address texts from outside: answers' Content-Type, configured service addresses.
#include "platform/core/DNSResolver.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/HTTPResponse.h"
#include "platform/core/Log.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    HTTPResponse response;
    response.setContentType(text);
    if (response.mimeType &&
        (response.mimeType->empty() || response.mimeType->find(';') != std::string::npos))
        __builtin_trap();
    for (const auto& name : {response.mimeType, response.textEncodingName})
        if (name)
            for (unsigned char c : *name)
                if (std::isupper(c)) __builtin_trap();

    DNSResolver::isIPAddressLiteral(text);

    // Every byte of a parameter value comes out escaped unless it is one the query may carry as it is.
    std::string query = HTTPClient::queryStringFromParameters(Value(ValueDictionary{{"k", text}}));
    for (unsigned char c : query)
        if (!std::isalnum(c) && std::string("-._~/?%=").find(char(c)) == std::string::npos) __builtin_trap();
    return 0;
}
