#version 440
// A scrolling line drawn from one picture of its text: the two copies come from the
// same texture at an offset, and both ends of the strip are faded here, so a step of
// the scroll changes a uniform and never re-renders the text.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Points. The strip's width (fades included), how far left of its resting place
    // the first copy stands (0 or negative), where the first copy rests, the distance
    // from one copy to the next, the texture's width and the two fades.
    float stripWidth;
    float offset;
    float restX;
    float travel;
    float textureWidth;
    float leftFade;
    float rightFade;
};
layout(binding = 1) uniform sampler2D source;

float ramp(float distance, float width)
{
    return width > 0.0 ? clamp(distance / width, 0.0, 1.0) : step(0.0, distance);
}

void main()
{
    float p = qt_TexCoord0.x * stripWidth;
    float x = p - restX - offset;
    if (x >= travel)
        x -= travel; // the second copy
    // The outer 2 points of each end are always hidden.
    float mask = ramp(p - 2.0, leftFade) * ramp(stripWidth - 2.0 - p, rightFade);
    mask *= step(0.0, x) * step(x, textureWidth);
    fragColor = texture(source, vec2(x / textureWidth, qt_TexCoord0.y)) * (mask * qt_Opacity);
}
