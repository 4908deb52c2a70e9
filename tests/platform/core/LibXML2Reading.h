#pragma once
// What libxml2, the reader under most XML tools, says of a document the property-list writer made.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string>

// Empty when libxml2 reads the document with no error; else its first error.
inline std::string libxml2ReadingError(const std::string& xml) {
    xmlResetLastError();
    xmlDocPtr document = xmlReadMemory(xml.data(), int(xml.size()), "written.plist", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const xmlError* error = xmlGetLastError();
    std::string message;
    if (error && error->level >= XML_ERR_ERROR) {
        message = error->message ? error->message : "an error without a message";
    } else if (!document) {
        message = "no document";
    }
    xmlFreeDoc(document);
    return message;
}
