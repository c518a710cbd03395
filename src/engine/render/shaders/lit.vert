// Lit shapes: a warm directional light from above with a shadow map, a sky-and-ground
// ambient term, per-instance colour and a procedural surface look (see SurfaceLook).
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLight;
out vec3 vNormal;
out vec4 vColor;
out vec3 vObject;
out vec3 vUnit;
out vec3 vSize;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // Normals through the inverse scale, so stretched shapes stay lit correctly.
    vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                       dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vColor = aColor;
    // The point on the object in world units along its own axes.
    vObject = aPosition * sqrt(scale2);
    vUnit = aPosition;
    vSize = sqrt(scale2);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vShadow = uLight * world;
    gl_Position = uViewProjection * world;
}
