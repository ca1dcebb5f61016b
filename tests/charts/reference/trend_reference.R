# Reference values of the trend statistics in tests/charts (R 4.2, base and
# stats only), beside the standard-library python of trend_reference.py.
# Run with Rscript; each block prints the values one test quotes.  The band
# half widths take t from the fixed 95 % table the trends use (StudentT95),
# written out here as numbers.
options(digits = 15)

overallP <- function(fit) {
  f <- summary(fit)$fstatistic
  unname(pf(f[1], f[2], f[3], lower.tail = FALSE))
}

# --- the data sets of TrendFixture.h and tests/support/ReferenceSeries.h ---
linX <- 1:5; linY <- c(2.1, 3.9, 6.2, 7.8, 10.1)
polyX <- 1:6; polyY <- c(1.2, 3.9, 9.1, 15.8, 25.3, 35.9)
logisticX <- c(10, 15, 20, 25, 30, 35, 40, 45)
logisticY <- c(.02, .05, .15, .45, .75, .92, .97, .99)
# a scattered series, where a test at 5 % matters
scatterX <- 1:8; scatterY <- c(3.1, 2.4, 4.8, 3.9, 5.6, 4.2, 4.3, 5.9)
# a survey index declining about 10 % a year, 1963-1984
years <- 1963:1984
index <- c(279.4, 280, 166.9, 176.1, 157.4, 154.3, 113.3, 159.7, 108.4, 116.6, 69.5,
           87.5, 60.4, 63.9, 52, 59.5, 41.5, 38.4, 44, 35.7, 26, 31.2)
# lengths (cm) and weights (g)
lwL <- c(12, 15, 18, 21, 24, 27, 30, 34, 38)
lwW <- c(19.6, 39, 72.8, 100.7, 159.7, 242, 330.9, 443.2, 654.4)
# mean length at age
ages <- 1:10
lengthAtAge <- c(22.9, 34.4, 41, 47.5, 52, 52.4, 55.8, 57.1, 57.9, 58.4)
# retention of a selection ogive over 25-45 cm, three lengths retaining none
ogiveL <- seq(25, 45, 2)
ogiveR <- c(0, 0, 0.07, 0, 0.21, 0.41, 0.6, 0.87, 0.98, 1, 1)

cat("--- polynomial p is the overall F test (lm(y ~ x + I(x^2)))\n")
print(c(poly = overallP(lm(polyY ~ polyX + I(polyX^2)))))
cat("--- linear p = degree-1 polynomial p\n")
print(c(scatterLinear = overallP(lm(scatterY ~ scatterX)),
        scatterQuadratic = overallP(lm(scatterY ~ scatterX + I(scatterX^2))),
        index = overallP(lm(index ~ years))))

cat("--- exponential over calendar years: predict(lm(log(index) ~ years))\n")
fit <- lm(log(index) ~ years)
p <- predict(fit, data.frame(years = c(1963, 1970, 1984)), se.fit = TRUE)
print(c(curve = exp(p$fit)))
# 20 df: 2.09 in the table
print(c(lower1970 = exp(p$fit[2] - 2.09 * p$se.fit[2]),
        upper1970 = exp(p$fit[2] + 2.09 * p$se.fit[2])))
cat("--- nls of the exponential over calendar years\n")
xc <- years - mean(years)
m <- nls(index ~ c * exp(b * xc), start = list(c = 100, b = -0.1))
print(c(a = unname(coef(m)[1] * exp(-coef(m)[2] * mean(years))), b = unname(coef(m)[2]),
        at1970 = unname(predict(m, data.frame(xc = 1970 - mean(years)))),
        ssq = deviance(m)))

cat("--- log-based fits of the ogive, zero retention left out\n")
keep <- ogiveR > 0
print(c(power = coef(lm(log(ogiveR[keep]) ~ log(ogiveL[keep])))))
cat("--- logistic ogive, asymptote 1: nls(r ~ 1/(1 + exp(b - a L)))\n")
m <- nls(ogiveR ~ 1 / (1 + exp(b - a * ogiveL)), start = list(a = 0.5, b = 18))
print(c(coef(m), L50 = unname(coef(m)[2] / coef(m)[1]), ssq = deviance(m)))

cat("--- polynomial fitted iteratively: lm(y ~ x + I(x^2), weights = N)\n")
w <- c(10, 1, 1, 1, 1, 10)
print(coef(lm(polyY ~ polyX + I(polyX^2), weights = w)))

cat("--- logarithmic band: predict(lm(length ~ log(age))) at ages 1 and 10, t 2.31 (8 df)\n")
fit <- lm(lengthAtAge ~ log(ages))
p <- predict(fit, data.frame(ages = c(1, 10)), se.fit = TRUE)
print(c(lower = p$fit - 2.31 * p$se.fit, upper = p$fit + 2.31 * p$se.fit))
cat("--- power band: exp(predict(lm(log(W) ~ log(L)))) at 12, 24 and 38 cm, t 2.37 (7 df)\n")
fit <- lm(log(lwW) ~ log(lwL))
p <- predict(fit, data.frame(lwL = c(12, 24, 38)), se.fit = TRUE)
print(c(lower = exp(p$fit - 2.37 * p$se.fit), upper = exp(p$fit + 2.37 * p$se.fit)))

cat("--- logistic: R2 of the nls curve, adjusted for 3 parameters, and its F test\n")
m <- nls(logisticY ~ A / (1 + exp(b - a * logisticX)), start = list(a = 0.28, b = 7.2, A = 1))
f <- fitted(m); n <- length(f)
ssreg <- sum((f - mean(logisticY))^2); ssres <- deviance(m)
r2 <- ssreg / (ssreg + ssres)
print(c(adjR2 = 1 - (1 - r2) * (n - 1) / (n - 3),
        p = pf((ssreg / 2) / (ssres / (n - 3)), 2, n - 3, lower.tail = FALSE)))

cat("--- fits through a fixed intercept: summary(lm(I(y - D) ~ 0 + x))\n")
fit <- lm(I(scatterY - 2) ~ 0 + scatterX)
print(c(r2 = summary(fit)$r.squared, adjR2 = summary(fit)$adj.r.squared, p = overallP(fit)))

cat("--- a line far from x = 0: lm(y ~ i), x = 1e8 + i\n")
i <- 1:20
y <- 3 + 0.5 * i + c(0.3, -0.2, 0.1, 0.4, -0.5, 0.2, 0, -0.3, 0.6, -0.1,
                     0.2, -0.4, 0.1, 0.3, -0.2, 0, 0.5, -0.6, 0.2, -0.1)
fit <- lm(y ~ i)
print(c(slope = unname(coef(fit)[2]), se = summary(fit)$coefficients[2, 2],
        r2 = summary(fit)$r.squared, p = overallP(fit)))

cat("--- constant y: lm(c(5, 5, 5, 5) ~ c(1, 2, 3, 4))\n")
s <- suppressWarnings(summary(lm(c(5, 5, 5, 5) ~ c(1, 2, 3, 4))))
print(c(r2 = s$r.squared, se = s$coefficients[2, 2], sigma = s$sigma))
