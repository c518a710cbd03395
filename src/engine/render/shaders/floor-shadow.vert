// Floor shadows: each caster flattened onto the floor along the light, in one dark tone.
// The stencil lets a pixel darken once, however many casters cover it.
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform float uFloorY;
uniform float uLift;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    float above = max(world.y - uFloorY, 0.0);
    world.xz -= above * uToLight.xz / uToLight.y;
    world.y = uFloorY + uLift;
    gl_Position = uViewProjection * world;
}
