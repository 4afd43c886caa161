#!/usr/bin/env python3
"""A natural cubic spline written out from its definition, to check ours.

Arguments: a file with "x y" lines (the points) followed by a line "--" and
one query x per line. Prints one value per query with 9 decimals. The
second derivatives come from the full linear system (natural ends: M0 =
Mn = 0) solved by Gaussian elimination with partial pivoting, and each
query is evaluated by searching its interval."""
import sys


def solve(a, b):
    n = len(b)
    for col in range(n):
        piv = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[piv] = a[piv], a[col]
        b[col], b[piv] = b[piv], b[col]
        for r in range(col + 1, n):
            f = a[r][col] / a[col][col]
            for c in range(col, n):
                a[r][c] -= f * a[col][c]
            b[r] -= f * b[col]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        x[r] = (b[r] - sum(a[r][c] * x[c] for c in range(r + 1, n))) / a[r][r]
    return x


def moments(xs, ys):
    n = len(xs)
    a = [[0.0] * n for _ in range(n)]
    b = [0.0] * n
    a[0][0] = 1.0
    a[n - 1][n - 1] = 1.0
    for i in range(1, n - 1):
        h0 = xs[i] - xs[i - 1]
        h1 = xs[i + 1] - xs[i]
        a[i][i - 1] = h0 / 6.0
        a[i][i] = (h0 + h1) / 3.0
        a[i][i + 1] = h1 / 6.0
        b[i] = (ys[i + 1] - ys[i]) / h1 - (ys[i] - ys[i - 1]) / h0
    return solve(a, b)


def value(xs, ys, m, x):
    i = 0
    while i < len(xs) - 2 and x > xs[i + 1]:
        i += 1
    h = xs[i + 1] - xs[i]
    t0 = xs[i + 1] - x
    t1 = x - xs[i]
    return (m[i] * t0 ** 3 / (6 * h) + m[i + 1] * t1 ** 3 / (6 * h)
            + (ys[i] / h - m[i] * h / 6) * t0 + (ys[i + 1] / h - m[i + 1] * h / 6) * t1)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    sep = lines.index("--")
    pts = [tuple(map(float, l.split())) for l in lines[:sep] if l.strip()]
    qs = [float(l) for l in lines[sep + 1:] if l.strip()]
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    m = moments(xs, ys)
    for q in qs:
        print("%.9f" % value(xs, ys, m, q))
    return 0


if __name__ == "__main__":
    sys.exit(main())
