// The effect layer shown alone: the effect picture where the layer's mask is intact, transparent where it
// is erased. The layer holds the picture's premultiplied colour and the mask (alpha); the picture's own
// alpha comes from fxImageTexture, the picture the layer was made from, sampled where the layer was, so a
// cut-out's soft edges survive an erase and a restore.
precision mediump float;

uniform sampler2D sourceTexture;
uniform sampler2D fxImageTexture;

varying vec2 sourceCoordinate;

void main() {
    vec4 layer = texture2D(sourceTexture, sourceCoordinate);
    float alpha = texture2D(fxImageTexture, sourceCoordinate).a;
    gl_FragColor = vec4(layer.rgb * layer.a, alpha * layer.a);
}
