// Glyphs and flat shapes: the colour times the atlas coverage (a white texel for shapes).
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
}
