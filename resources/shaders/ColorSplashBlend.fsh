// The colour-splash picture: the effect layer over the input picture, so that erasing the effect reveals
// the input, and the splash colour on top (both source-over, premultiplied). The effect layer holds the
// effect picture's premultiplied colour and its erase mask (alpha); the picture's own alpha comes from
// fxImageTexture, the picture the layer was made from.
precision mediump float;

uniform sampler2D sourceTexture;
uniform sampler2D fxTexture;
uniform sampler2D splashTexture;
uniform sampler2D fxImageTexture;

varying vec2 sourceCoordinate;

void main() {
    vec4 inputColor = texture2D(sourceTexture, sourceCoordinate);
    vec4 layer = texture2D(fxTexture, sourceCoordinate);
    float alpha = texture2D(fxImageTexture, sourceCoordinate).a;
    vec4 effect = vec4(layer.rgb * layer.a, alpha * layer.a);
    vec4 picture = effect + inputColor * (1.0 - effect.a);
    vec4 splash = texture2D(splashTexture, sourceCoordinate);
    gl_FragColor = splash + picture * (1.0 - splash.a);
}
