// The filter catalogue's custom effect: a warm, faded print with a soft dark edge.
// Reads u_input0 at v_uv (premultiplied); unpremul, premul and luma come with every filter shader.
void main() {
    vec4 c = unpremul(texture2D(u_input0, v_uv));
    float l = luma(c.rgb);
    vec3 warm = mix(c.rgb, vec3(l * 1.08, l * 0.95, l * 0.78), 0.55);
    vec3 faded = warm * 0.88 + 0.08;
    float edge = smoothstep(0.75, 0.35, distance(v_uv, vec2(0.5)));
    gl_FragColor = premul(vec4(faded * mix(0.7, 1.0, edge), c.a));
}
