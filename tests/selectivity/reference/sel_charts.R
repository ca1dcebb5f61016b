# Reference values of the selectivity charts and diagrams (the D1 and D2
# work files of test_sel_charts.cpp and test_sel_diagrams.cpp).  With two
# meshes of equal fishing intensity the normal-scale model is the binomial
# glm below: logit p1 = b1 l + b2 l^2 with
#   k2^2 = (1/m2^2 - 1/m1^2) / (2 b2),  k1 = b1 k2^2 / (1/m1 - 1/m2).
# Per-cell residuals are those of the fitted catches:
#   deviance sign(o - f) sqrt(2 (o ln(o/f) - (o - f))), Pearson (o - f)/sqrt(f).
l  <- seq(16, 28, 2)                       # class midpoints (classes 15..27, width 2)
cls <- seq(15, 27, 2)
g5 <- c(2, 10, 25, 30, 18, 6, 2)
g6 <- c(1, 3, 10, 22, 28, 20, 8)
g7 <- c(0, 1, 4, 10, 20, 25, 15)
p <- function(x, d = 10) format(x, digits = d)

fit_pair <- function(n1, n2, m1, m2, name) {
  f <- glm(cbind(n1, n2) ~ 0 + l + I(l^2), binomial)
  b <- coef(f)
  k2 <- sqrt((1 / m2^2 - 1 / m1^2) / (2 * b[2]))
  k1 <- b[1] * k2^2 / (1 / m1 - 1 / m2)
  f1 <- fitted(f) * (n1 + n2); f2 <- n1 + n2 - f1
  dev <- deviance(f); df <- df.residual(f)
  cat(name, "k1", p(k1), "k2", p(k2), "deviance", p(dev), "df", df,
      "p", p(pchisq(dev, df, lower.tail = FALSE)), "\n")
  cat(name, "r2 all", p(cor(c(n1, n2), c(f1, f2))^2),
      "r2 gear 1", p(cor(n1, f1)^2), "gear 2", p(cor(n2, f2)^2), "\n")
  cat(name, "modes", p(k1 * c(m1, m2)), "spreads", p(k2 * c(m1, m2)), "\n")
  cat(name, "fitted gear 1", p(f1), "\n", name, "fitted gear 2", p(f2), "\n")
  dr <- function(o, fv) sign(o - fv) * sqrt(2 * (ifelse(o > 0, o * log(o / fv), 0) - (o - fv)))
  cat(name, "deviance residuals gear 1", p(dr(n1, f1)), "\n", name, "gear 2", p(dr(n2, f2)), "\n")
  cat(name, "Pearson residuals gear 2", p((n2 - f2) / sqrt(f2)), "\n")
  # The combined curve over the range and the catch the correction adds
  # (cut level 0.1; with the leg excluded classes past the maximum add
  # nothing).
  r <- function(m) exp(-(l - k1 * m)^2 / (2 * (k2 * m)^2))
  comb <- r(m1) + r(m2); rel <- comb / max(comb); top <- which.max(comb)
  tot <- n1 + n2
  relx <- ifelse(rel <= 0.1 | seq_along(rel) > top, 1, rel)
  reli <- ifelse(rel <= 0.1, 1, rel)
  cat(name, "relative", p(rel), "maximum at class index", top, "\n")
  cat(name, "added, leg excluded", p(tot / relx - tot), "sum", p(sum(tot / relx - tot)), "\n")
  cat(name, "added, leg included", p(tot / reli - tot), "sum", p(sum(tot / reli - tot)), "\n")
  cat(name, "mode positions on the category axis", p((k1 * c(m1, m2) - 15) * 6 / 12), "\n")
}
fit_pair(g5, g6, 5, 6, "D1")
fit_pair(g6, g7, 6, 7, "D2 range 2..3")
