#pragma once
// Class-level helpers of the GL canvases. Shader sources are bundle resources kept encrypted in the
// resource container under "en-glsl-" followed by the shader's file name.

#include <optional>
#include <string>

class GLUtility {
public:
    // The decrypted UTF-8 text of the bundle resource "en-glsl-" + name (the name carries its ".vsh" or
    // ".fsh"); nullopt, logged, when the resource is missing or does not decrypt.
    static std::optional<std::string> readFile(const std::string& name);
};
