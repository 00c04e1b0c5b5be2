#pragma once
// Easing curves as plain functions of the progress t (0..1 in, 0 at 0 and 1 at 1 out; elastic
// and back curves overshoot on the way). Shared by the Ease* actions and the timeline runtime.

namespace engine {
namespace tween {

constexpr float kDefaultElasticPeriod = 0.3f;

float linear(float t);

float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);

float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);

float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);

float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);

float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);

float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);

// Defined on 0..1; values outside are clamped first.
float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);

// `period` in units of t (0.3 by default); a period <= 0 uses the default.
float elasticEaseIn(float t, float period = kDefaultElasticPeriod);
float elasticEaseOut(float t, float period = kDefaultElasticPeriod);
float elasticEaseInOut(float t, float period = kDefaultElasticPeriod);

float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);

float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

// Rate curves: t^rate, t^(1/rate), and the in-out pair of halves built from t^rate.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

// One-dimensional cubic Bezier through the values p0..p3 at parameter t.
float cubicBezier(float t, float p0, float p1, float p2, float p3);

}  // namespace tween
}  // namespace engine
