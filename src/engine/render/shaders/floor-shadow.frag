// Floor shadows: one see-through dark tone.
precision highp float;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(0.0, 0.0, 0.0, 0.4);
}
