// Brent's bracketing zero finder (the classic zeroin form).
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace zorevi::base_algo
{

// A zero of f inside the bracket (its ends in any order), to tol; +infinity when f has the same
// sign at both ends or maxIter iterations do not converge. f is called as f(double) → double.
template <class F>
double fzero(const F& f, std::pair<double, double> bracket, double tol, int maxIter)
{
    double a = std::min(bracket.first, bracket.second);
    double b = std::max(bracket.first, bracket.second);
    double fa = f(a);
    double fb = f(b);
    const double inf = std::numeric_limits<double>::infinity();
    if (fa * fb > 0 || std::isnan(fa * fb))
        return inf;
    double c = b, fc = fb;
    double d = b - a, e = d;
    for (int iter = 0; iter < maxIter; ++iter)
    {
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0))
        {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb))
        {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0 * DBL_EPSILON * std::fabs(b) + 0.5 * tol;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol1 || fb == 0.0)
            return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb))
        {
            const double s = fb / fa;
            double p, q;
            if (a == c)
            {
                p = 2.0 * m * s;
                q = 1.0 - s;
            }
            else
            {
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * m * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol1 * q), std::fabs(e * q)))
            {
                e = d;
                d = p / q;
            }
            else
            {
                d = m;
                e = m;
            }
        }
        else
        {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : (m > 0 ? tol1 : -tol1);
        fb = f(b);
    }
    return inf;
}

} // namespace zorevi::base_algo
