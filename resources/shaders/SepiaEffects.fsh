// Sepia (effect type 5): the usual sepia matrix on the colour, clamped to 1,
//   r' = 0.393 r + 0.769 g + 0.189 b,  g' = 0.349 r + 0.686 g + 0.168 b,  b' = 0.272 r + 0.534 g + 0.131 b;
// alpha is kept. No amount.
precision mediump float;

uniform sampler2D sourceTexture;

varying vec2 sourceCoordinate;

void main() {
    vec4 texel = texture2D(sourceTexture, sourceCoordinate);
    if (texel.a <= 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec3 c = texel.rgb / texel.a;
    vec3 sepia = vec3(dot(c, vec3(0.393, 0.769, 0.189)), dot(c, vec3(0.349, 0.686, 0.168)),
                      dot(c, vec3(0.272, 0.534, 0.131)));
    gl_FragColor = vec4(min(sepia, 1.0) * texel.a, texel.a);
}
