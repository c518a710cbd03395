// The surfaces of lit shapes. Built once per look and shadow setting (LOOK and SHADOW are defined
// before it, after the version line), so that a software rasteriser runs only the surface it
// draws.
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec3 vObject;
in vec3 vUnit;
in vec3 vSize;
in vec3 vWorld;
in vec4 vShadow;
uniform vec3 uToLight;
uniform vec3 uEye;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
layout(location = 0) out vec4 oColor;

float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Lit fraction of the directional light here.
float Sunlit(vec3 n) {
#if SHADOW
    vec3 c = vShadow.xyz * 0.5 + 0.5;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uToLight), 0.0));
    // Linear filtering blends the compared tap over 2 x 2 texels: one tap is soft enough,
    // and each more costs a software rasteriser about as much as the rest of the pixel.
    float lit = texture(uShadowMap, vec3(c.xy, c.z - bias));
    return c.z >= 1.0 ? 1.0 : lit;
#else
    return 1.0;
#endif
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColor.rgb;
    float gloss = 0.0;
#if LOOK == 1
    if (n.y > 0.5) {
        // Lane: maple boards along its length, each a shade of its own, a dark seam between,
        // and seven aiming arrows a third of the way down, pointing at the pins.
        float boards = vObject.x / 0.041;
        // Boards thinner than a pixel or two blend into an even tone instead of shimmering.
        float fine = 1.0 - smoothstep(0.2, 0.5, fwidth(boards));
        base *= 1.0 + fine * (0.16 * Hash(vec2(floor(boards + 0.5), 3.0)) - 0.08);
        float seam = abs(fract(boards + 0.5) - 0.5);
        base *= 1.0 - fine * 0.22 * (1.0 - smoothstep(0.03, 0.09, seam));
        float k = floor(boards / 5.0 + 0.5);
        float dx = boards - k * 5.0;
        float along = vObject.z + vSize.z * 0.5 - (4.3 + abs(k) * 0.25);
        if (abs(k) <= 3.0 && along > 0.0 && along < 0.7 && abs(dx) < 1.4 * (1.0 - along / 0.7)) {
            base = vec3(0.5, 0.12, 0.08);
        }
        gloss = 1.0;
    }
#elif LOOK == 2
    if (n.y > 0.5) {
        // Carpet: confetti shapes in bright colours on the base, one in each cell.
        vec2 cell = floor(vWorld.xz / 0.7);
        vec2 f = fract(vWorld.xz / 0.7) - 0.5;
        float h = Hash(cell);
        vec2 o = vec2(fract(h * 13.7), fract(h * 29.3)) * 0.4 - 0.2;
        float r = length(f - o);
        vec3 paint = h < 0.33 ? vec3(0.98, 0.55, 0.15)
                   : (h < 0.66 ? vec3(0.95, 0.3, 0.6) : vec3(0.98, 0.85, 0.25));
        float shape = h < 0.5 ? step(r, 0.09) : step(abs(r - 0.11), 0.025);
        base = mix(base, paint, shape * 0.85);
    }
#elif LOOK == 3
    // Wall: painted above, a wood wainscot below with a bright rail between.
    float y = vWorld.y;
    if (y < 1.0) {
        base = vec3(0.42, 0.26, 0.16);
    } else if (y < 1.12) {
        base = vec3(0.95, 0.6, 0.2);
    } else if (y > 2.8) {
        base *= 0.85;
    }
#elif LOOK == 4
    // Pin: white with two red stripes round the neck.
    float y = vUnit.y;
    if ((y > 0.08 && y < 0.115) || (y > 0.145 && y < 0.18)) {
        base = vec3(0.8, 0.08, 0.08);
    }
    gloss = 0.6;
#elif LOOK == 5
    // Brick: courses of 0.25, bricks of 0.5 offset every other course, light mortar.
    vec2 p = vec2(vWorld.x + vWorld.z, vWorld.y) / vec2(0.5, 0.25);
    p.x += mod(floor(p.y), 2.0) * 0.5;
    vec2 f = fract(p);
    float mortar = clamp(step(f.x, 0.06) + step(f.y, 0.1), 0.0, 1.0);
    base *= 0.85 + 0.25 * Hash(floor(p));
    base = mix(base, vec3(0.62, 0.58, 0.52), mortar);
#endif
    float diffuse = max(dot(n, uToLight), 0.0) * Sunlit(n);
    vec3 ambient = mix(vec3(0.34, 0.3, 0.3), vec3(0.5, 0.5, 0.56), 0.5 + 0.5 * n.y);
    vec3 lit = base * (ambient + diffuse * vec3(0.72, 0.66, 0.56));
    if (gloss > 0.0) {
        vec3 h = normalize(uToLight + normalize(uEye - vWorld));
        lit += gloss * 0.35 * pow(max(dot(n, h), 0.0), 40.0) * vec3(1.0, 0.95, 0.85);
    }
    oColor = vec4(lit, vColor.a);
}
