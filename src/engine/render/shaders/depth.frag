// The shadow map: depth only, seen from the light.
precision highp float;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(1.0);
}
