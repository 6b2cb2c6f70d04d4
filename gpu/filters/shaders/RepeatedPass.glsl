
// One pass mixes each pixel with its four neighbours two pixels away, half
// and half (reach 2): repeated, it spreads detail widely at little cost.
void main()
{
    highp vec4 sum = texelAt(vec2(0.0, 0.0)) * 4.0;
    sum += texelAt(vec2(-2.0, 0.0)) + texelAt(vec2(2.0, 0.0)) + texelAt(vec2(0.0, -2.0)) + texelAt(vec2(0.0, 2.0));
    gl_FragColor = sum / 8.0;
}
