# The bi-modal SELECT fit of the six-mesh two-mode catch of the engine's
# second-start test, by R's optim (R 4.2).
#   Rscript tests/selectivity/reference/bimodal_second_start.R
l <- 13.5:40.5
m <- c(3.7, 4.35, 5.15, 5.8, 6.5, 7.5)
n <- rbind(
  c(5,227,550,65,0,0,6,81,338,443,182,23,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0),
  c(0,0,1,57,539,582,72,1,0,2,24,147,398,466,236,52,5,0,0,0,0,0,0,0,0,0,0,0),
  c(0,0,0,0,0,1,57,485,874,335,27,0,0,1,11,66,217,392,389,213,64,11,1,0,0,0,0,0),
  c(0,0,0,0,0,0,0,1,26,276,852,763,198,15,0,0,1,6,33,115,246,327,269,137,43,8,1,0),
  c(0,0,0,0,0,0,0,0,0,0,4,64,392,896,767,246,30,1,0,0,1,7,28,80,156,207,188,116),
  c(0,0,0,0,0,0,0,0,0,0,0,0,0,1,14,114,441,807,702,290,57,5,0,0,0,1,3,11))

# r = r1 + |w| r2 with two normal-scale curves; LL = sum n ln(r / sum r).
curve <- function(p, mesh)
  exp(-(l - abs(p[1]) * mesh)^2 / (2 * (p[2] * mesh)^2)) +
    abs(p[5]) * exp(-(l - abs(p[3]) * mesh)^2 / (2 * (p[4] * mesh)^2))
loglik <- function(p) {
  r <- t(sapply(m, function(mesh) curve(p, mesh)))
  s <- colSums(r)
  sum(ifelse(n > 0, n * log(r / rep(s, each = nrow(n))), 0))
}
fit <- function(start) {
  o <- optim(start, loglik, method = "Nelder-Mead",
             control = list(fnscale = -1, maxit = 20000, reltol = 1e-14))
  optim(o$par, loglik, method = "BFGS",
        control = list(fnscale = -1, maxit = 10000, reltol = 1e-16))
}
show <- function(what, o) {
  p <- abs(o$par)
  if (p[1] > p[3]) p <- c(p[3], p[4], p[1], p[2], 1 / p[5])  # smaller mode first
  cat(sprintf("%s: %s LL %.6f\n", what, paste(sprintf("%.6f", p), collapse = " "), o$value))
}

# From where the program's grid start ends: the lower maximum stays.
show("local", fit(c(4.921751, 1.043056, 15.984287, 0.837563, 0.533542)))

set.seed(1)
best <- NULL
lls <- c()
for (i in 1:100) {
  start <- c(runif(1, 3.5, 6.5), runif(1, 0.05, 1), runif(1, 3.5, 8),
             runif(1, 0.05, 1), exp(runif(1, log(0.05), log(20))))
  o <- tryCatch(fit(start), error = function(e) NULL)
  if (is.null(o) || !is.finite(o$value)) next
  lls <- c(lls, o$value)
  if (is.null(best) || o$value > best$value) best <- o
}
show("best of 100 starts", best)
print(head(sort(table(round(lls, 2)), decreasing = TRUE), 6))
