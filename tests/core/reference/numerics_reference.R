# Reference values for the polynomial regression, the confidence limit, the
# exponential curve and the growth curve in tests/core (R 4.2, base and
# stats only).  Run with Rscript; each block prints the values one test
# quotes, in the order it quotes them.
options(digits = 15)

# F test of a polynomial: R's overall F of summary(lm(...)).
overallP <- function(fit) {
  f <- summary(fit)$fstatistic
  unname(pf(f[1], f[2], f[3], lower.tail = FALSE))
}

cat("--- PolynomialRegression.FreeIntercept\n")
x <- 1:5; y <- c(2, 4, 5, 4, 5)
print(c(p = overallP(lm(y ~ x))))
x <- 1:6; y <- c(2, 3, 5, 9, 14, 20)
print(c(p = overallP(lm(y ~ x + I(x^2))),
        seb = summary(lm(y ~ x + I(x^2)))$coefficients["x", "Std. Error"]), digits = 16)

cat("--- PolynomialRegression.FixedIntercept\n")
x <- 1:4; y <- c(3, 5, 6, 9)
fit <- lm(I(y - 1) ~ 0 + x)
print(c(adj.r2 = summary(fit)$adj.r.squared, p = overallP(fit)))
x <- 1:5; y <- c(3, 6, 11, 18, 27.5)
fit <- lm(I(y - 2) ~ 0 + x + I(x^2))
print(c(adj.r2 = summary(fit)$adj.r.squared, p = overallP(fit)))

cat("--- PolynomialRegression.CalendarYears (cubic of a survey index)\n")
yr <- 1963:1984
idx <- c(279.4, 280, 166.9, 176.1, 157.4, 154.3, 113.3, 159.7, 108.4, 116.6, 69.5,
         87.5, 60.4, 63.9, 52, 59.5, 41.5, 38.4, 44, 35.7, 26, 31.2)
# Raw powers of calendar years are collinear in double precision (lm with
# yr + I(yr^2) + I(yr^3) drops the cubic as aliased): orthogonal polynomials.
fit <- lm(idx ~ poly(yr, 3))
print(c(fit1970 = unname(predict(fit, data.frame(yr = 1970))),
        fit1984 = unname(predict(fit, data.frame(yr = 1984))),
        sigma2 = summary(fit)$sigma^2, adj.r2 = summary(fit)$adj.r.squared,
        p = overallP(fit)))

cat("--- PolynomialRegression.FarFromZero (x = 1e8 + 1..20)\n")
i <- 1:20
y <- 3 + 0.5 * i + c(0.3, -0.2, 0.1, 0.4, -0.5, 0.2, 0, -0.3, 0.6, -0.1,
                     0.2, -0.4, 0.1, 0.3, -0.2, 0, 0.5, -0.6, 0.2, -0.1)
fit <- lm(y ~ i)  # x = 1e8 + i: the same slope, its error and test
print(c(slope = unname(coef(fit)[2]), se = summary(fit)$coefficients[2, 2],
        sigma2 = summary(fit)$sigma^2, p = overallP(fit)))
print(c(sd = sd(1e8 + 0:2)))

cat("--- Curves.ExponentialFarFromZero\n")
lnA <- 215.075678668347; b <- -0.106739833412
print(c(at1970 = exp(lnA + b * 1970), inverseOf100 = (log(100) - lnA) / b))

cat("--- Growth.SeasonalVonBertalanffy (Somers 1988)\n")
vb <- function(t, Linf, K, t0, C, WP) {
  S <- function(u) C * K / (2 * pi) * sin(2 * pi * (u - WP + 0.5))
  Linf * (1 - exp(-K * (t - t0) - S(t) + S(t0)))
}
print(c(atT0 = vb(-0.1, 80, 0.6, -0.1, 0.75, 1), at1.3 = vb(1.3, 80, 0.6, -0.1, 0.75, 1),
        at3 = vb(3, 80, 0.3, -0.5, 0.5, 0.2), at1.25 = vb(1.25, 100, 0.5, 0, 1, 0.5)))

cat("--- Curves.ValuesAndInverses: no inverse logistic at or beyond the asymptote\n")
print(suppressWarnings(c(beyond = (10 - log(200 / 300 - 1)) / 0.5, at = (10 - log(200 / 200 - 1)) / 0.5,
                         negativeAsymptote = (10 - log(-200 / -176.15941559557646 - 1)) / 0.5)))
