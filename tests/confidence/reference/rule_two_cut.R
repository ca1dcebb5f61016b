# Pennington's (1983) delta-distribution estimate of a group with values
# below the cut level, for the rule-2 test of the plot window.
#   Rscript tests/confidence/reference/rule_two_cut.R
# The values at or above the cut are lognormal (m of them, log mean ym,
# log variance s2); those below it (n - m, zeros included) enter with their
# mean bm and, over the positive ones, their variance bv:
#   c = (n - m)/n bm + (m/n) exp(ym) Gm(s2/2)
# with Pennington's series Gm, summed to convergence.
Gm <- function(m, t) {
  s <- 1 + (m - 1) * t / m
  term <- (m - 1)^3 * t^2 / (2 * m^2 * (m + 1))
  s <- s + term
  j <- 3
  while (abs(term) > 1e-15) {
    term <- term * (m - 1)^2 * t / (m * (m + 2 * j - 3) * j)
    s <- s + term
    j <- j + 1
  }
  s
}
pennington <- function(x, cut) {
  n <- length(x)
  a <- x[x >= cut]
  b <- x[x < cut]
  m <- length(a)
  ym <- mean(log(a))
  s2 <- var(log(a))
  bm <- sum(b) / (n - m)
  bv <- sum((b[b > 0] - bm)^2) / (n - m - 1)
  w <- (m / n) * exp(ym) * Gm(m, s2 / 2)
  A <- m * (n - m) / (n^2 * (n - 1)) * bm^2
  B <- bv * (n - m - 1) / (n * (n - 1))
  D <- 2 * bm * (n - m) / (n * (n - 1))
  v <- (m / n) * exp(2 * ym) * ((m / n) * Gm(m, s2 / 2)^2 - (m - 1) / (n - 1) * Gm(m, (m - 2) * s2 / (m - 1)))
  c(cut = cut, m = m, mean = (n - m) / n * bm + w, se = sqrt(A + B + v - D * w))
}

x <- c(0, 0, 0.05, 0.1, 2, 3, 4, 5)
# Rule 2: p % of the arithmetic mean, when the smallest positive value lies
# below it.  5 % applies; 1 % does not, and rule 1 decides instead.
cat("5 % of the mean", 0.05 * mean(x), " 1 %", 0.01 * mean(x), " smallest", min(x[x > 0]), "\n")
l <- log(x[x > 0])
rule1 <- exp(2 * mean(l) - max(l))
print(pennington(x, 0.05 * mean(x)), digits = 10)  # cut 0.0884375: 2.517810, SE 1.691273
print(pennington(x, rule1), digits = 10)           # cut 0.168687: 1.772467, SE 0.728582
