#pragma once
// Reading and logging OpenGL ES errors, so that a failing call names itself in the log.

#include <string>

namespace GLErrors {

// Drains the GL error queue, logging each error with `where`; true when there was none.
bool check(const char* where);

// "GL_INVALID_ENUM" and so on; the hexadecimal code for an unknown error.
std::string name(unsigned int code);

// True when some OpenGL (ES) context is current on this thread, whoever made it.
bool hasCurrentContext();

} // namespace GLErrors
