#pragma once
// The program of the colour-splash canvas's effect-layer stamps: AlphaPaint.vsh with AlphaPaint.fsh.
// Attributes `position`; uniforms `mvpMatrix`, `brushTexture`, `pointSize`, `eraseMode`. The stamps change
// the layer's alpha only (its erase mask); the picture's colour stays under erased pixels for a restore.

#include <memory>

#include "drawing/ShaderObject/GLStampShader.h"

class AlphaPaintShader : public GLStampShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<AlphaPaintShader> create();
    void init();

    int eraseMode() const { return eraseMode_; }
    void setEraseMode(int location) { eraseMode_ = location; }

private:
    int eraseMode_ = -1;
};
