#pragma once
// Easing curves: functions of progress t in 0..1 that start at 0 and end at 1.
//   in: slow start; out: slow end; in-out: both (the in curve on the first half, out on the second).
//   rate:        in t^r; out t^(1/r); in-out 2^(r-1) t^r then mirrored.
//   sine:        in 1 - cos(t pi/2); out sin(t pi/2); in-out (1 - cos(t pi)) / 2.
//   exponential: in 2^(10(t-1)) (0 at 0); out 1 - 2^(-10t) (1 at 1); in-out the halves of both.
//   back:        in t^2 ((s+1) t - s) with s = 1.70158, overshooting below 0; out its mirror;
//                in-out with s * 1.525.
//   bounce:      out: the falling ball with bounces at 1/2.75, 2/2.75, 2.5/2.75; in: 1 - out(1 - t).
//   elastic:     in -2^(10(t-1)) sin(((t-1) - p/4) 2 pi / p); out 2^(-10t) sin((t - p/4) 2 pi / p) + 1,
//                with the period p (0.3 by default, 0.45 for in-out when 0 is given); exact at 0 and 1.
//   circle:      in 1 - sqrt(1 - t^2); out sqrt(1 - (t-1)^2).
//   cubic, quadratic, quartic, quintic: in t^n; out 1 - (1-t)^n; in-out 2^(n-1) t^n then mirrored.
namespace engine {
namespace tween {

float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float circleIn(float t);
float circleOut(float t);
float circleInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float quartIn(float t);
float quartOut(float t);
float quartInOut(float t);
float quintIn(float t);
float quintOut(float t);
float quintInOut(float t);

}  // namespace tween
}  // namespace engine
