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
print(c(poly = overallP(lm(polyY ~ polyX + I(polyX^2))),
        polySEb = summary(lm(polyY ~ polyX + I(polyX^2)))$coefficients[2, 2]), digits = 15)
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

# --- more data sets of TrendFixture.h ---
expX <- 0:4; expY <- c(100, 62, 37, 23, 14)
normalX <- 20:28; normalY <- c(2, 8, 20, 35, 42, 33, 18, 7, 2)
band <- function(fit, new, t, offset = 0) {
  p <- predict(fit, new, se.fit = TRUE)
  print(c(lower = offset + p$fit - t * p$se.fit, upper = offset + p$fit + t * p$se.fit))
}

cat("--- iterative fits: s2 = deviance / (n - m) and the Std. Error of b of summary(nls(...))\n")
m <- nls(logisticY ~ A / (1 + exp(b - a * logisticX)), start = list(a = 0.28, b = 7.2, A = 1))
print(c(logisticSE = summary(m)$coefficients["b", 2], logisticS2 = summary(m)$sigma^2))
m <- nls(expY ~ a * exp(b * expX), start = list(a = 100, b = -0.5))
print(c(expSE = summary(m)$coefficients["b", 2], expS2 = summary(m)$sigma^2))
xc <- years - mean(years)
m <- nls(index ~ c * exp(b * xc), start = list(c = 100, b = -0.1))
print(c(yearsSE = summary(m)$coefficients["b", 2]))
m <- nls(lwW ~ a * lwL^b, start = list(a = 0.013, b = 2.96))
print(c(powerSE = summary(m)$coefficients["b", 2], powerS2 = summary(m)$sigma^2))
m <- nls(scatterY ~ 2 + b * scatterX, start = list(b = 0.5))
print(c(through2SE = summary(m)$coefficients["b", 2], through2S2 = summary(m)$sigma^2))
w <- c(10, 1, 1, 1, 10)
print(c(weightedLineSE = summary(lm(linY ~ linX, weights = w))$coefficients[2, 2]))
py <- normalY / sum(normalY)
m <- nls(py ~ exp(-(normalX - mu)^2 / (2 * s^2)) / (s * 2.5066), start = list(mu = 24, s = 1.6))
print(c(normalSE = summary(m)$coefficients["s", 2]))
w <- c(10, 1, 1, 1, 1, 10)
print(c(weightedPolySE = summary(lm(polyY ~ polyX + I(polyX^2), weights = w))$coefficients[2, 2]))

cat("--- iterative bands: the weighted line, t 3.18 (3 df)\n")
band(lm(linY ~ linX, weights = c(10, 1, 1, 1, 10)), data.frame(linX = c(1, 3, 6)), 3.18)
cat("--- the logistic by the delta method, g' vcov g, t 2.57 (5 df)\n")
m <- nls(logisticY ~ A / (1 + exp(b - a * logisticX)), start = list(a = 0.28, b = 7.2, A = 1))
th <- coef(m)
for (x0 in c(20, 27.5, 40)) {
  e <- exp(th[2] - th[1] * x0); fx <- unname(th[3] / (1 + e))
  g <- c(th[3] * e * x0 / (1 + e)^2, -th[3] * e / (1 + e)^2, 1 / (1 + e))
  se <- sqrt(drop(t(g) %*% vcov(m) %*% g))
  print(c(x = x0, lower = fx - 2.57 * se, upper = fx + 2.57 * se))
}

cat("--- polynomial bands: predict(lm(...), se.fit = TRUE) with the table's t\n")
band(lm(polyY ~ polyX + I(polyX^2)), data.frame(polyX = c(1, 3.5, 6)), 3.18)
band(lm(I(polyY - 1) ~ 0 + polyX + I(polyX^2)), data.frame(polyX = c(2, 6)), 2.78, 1)
band(lm(I(scatterY - 2) ~ 0 + scatterX), data.frame(scatterX = c(1, 8)), 2.37, 2)
band(lm(index ~ poly(years, 3)), data.frame(years = c(1970, 1984)), 2.1)
band(lm(polyY ~ polyX + I(polyX^2), weights = c(10, 1, 1, 1, 1, 10)),
     data.frame(polyX = c(1, 6)), 3.18)

cat("--- logarithmic through 20: lm(I(L - 20) ~ 0 + log(age)); band t 2.26 (9 df)\n")
fit <- lm(I(lengthAtAge - 20) ~ 0 + log(ages)); s <- summary(fit)
print(c(b = unname(coef(fit)), se = s$coefficients[1, 2], s2 = s$sigma^2,
        adjR2 = s$adj.r.squared, p = overallP(fit)))
band(fit, data.frame(ages = c(2, 10)), 2.26, 20)
cat("--- power through 0.012: lm(I(log(W) - log(0.012)) ~ 0 + log(L)); band t 2.31 (8 df)\n")
fit <- lm(I(log(lwW) - log(0.012)) ~ 0 + log(lwL)); s <- summary(fit)
print(c(b = unname(coef(fit)), se = s$coefficients[1, 2], s2 = s$sigma^2,
        adjR2 = s$adj.r.squared, p = overallP(fit)))
p <- predict(fit, data.frame(lwL = c(12, 38)), se.fit = TRUE)
print(c(lower = 0.012 * exp(p$fit - 2.31 * p$se.fit), upper = 0.012 * exp(p$fit + 2.31 * p$se.fit)))
cat("--- iterative through the intercept: nls(L ~ 20 + b log(age)), nls(W ~ 0.012 L^b)\n")
m <- nls(lengthAtAge ~ 20 + b * log(ages), start = list(b = 15)); print(summary(m)$coefficients)
m <- nls(lwW ~ 0.012 * lwL^b, start = list(b = 3)); print(summary(m)$coefficients)
print(c(ssq = deviance(m)))

cat("--- a maturity ogive over a spawning season, t = 2004.30 .. 2004.70, fitted centred\n")
t <- 2004.3 + 0.04 * (0:10); tc <- t - mean(t)
m <- nls(ogiveR ~ 1 / (1 + exp(c - a * tc)), start = list(a = 25, c = 0))
a <- unname(coef(m)[1]); b <- unname(coef(m)[2] + a * mean(t)); g <- c(mean(t), 1)
print(c(a = a, b = b, L50 = b / a, ssq = deviance(m), seB = sqrt(drop(t(g) %*% vcov(m) %*% g))))
m <- nls(ogiveR ~ A / (1 + exp(c - a * tc)), start = list(a = 25, c = 0, A = 1))
a <- unname(coef(m)[1]); b <- unname(coef(m)[2] + a * mean(t))
print(c(A = unname(coef(m)[3]), L50 = b / a, ssq = deviance(m)))

cat("--- summary-table spreads far from 0 (tests/charts/test_group_table_calc.cpp)\n")
a <- 1e8 + c(0, 1, 2); b <- 1e8 + c(10, 12)
print(c(sdA = sd(a), sdB = sd(b), sdTotal = sd(c(a, b))))
x <- c(1e8 + 10, 2e8 + 20, 2e8 + 30); y <- c(1, 2, 2); r <- sum(x) / sum(y)
print(c(perEffort = sqrt(sum((x - r * y)^2) / 2) / mean(y)))

cat("--- the skewed normal on proportions: the least SSQ from 200 random starts\n")
normalX <- 20:28; normalY <- c(2, 8, 20, 35, 42, 33, 18, 7, 2)
skewed <- function(p, x) {
  d <- x - p[1]
  sd <- p[2]
  pmax(exp(-d^2 / (2 * sd^2)) / (sd * 2.5066) * (1 - sqrt(sd^3) * p[3] / 2 * (d / sd - d^3 / (3 * sd^3))), 1e-6)
}
ssq <- function(p) if (p[2] <= 0) 1e10 else sum((normalY / sum(normalY) - skewed(p, normalX))^2)
set.seed(1)
best <- NULL
for (i in 1:200) {
  o <- optim(c(runif(1, 20, 28), runif(1, 0.5, 5), runif(1, -2, 2)), ssq, control = list(reltol = 1e-15, maxit = 20000))
  o <- optim(o$par, ssq, method = "BFGS", control = list(reltol = 1e-16, maxit = 10000))
  if (is.null(best) || o$value < best$value) best <- o
}
print(c(mean = best$par[1], sd = best$par[2], skew = best$par[3], ssq = best$value), digits = 10)
