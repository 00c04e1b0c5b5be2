#pragma once
// The ellipse CircleBy runs its target around: the centre, the semi-major axis a along x and the
// focal distance c (so the semi-minor axis along y is sqrt(a² - c²)). Points.

struct EllipseConfig {
    float centerX = 0;
    float centerY = 0;
    float aLength = 0;
    float cLength = 0;
};
