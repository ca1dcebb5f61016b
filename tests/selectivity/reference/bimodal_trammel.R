# The bi-modal SELECT fit of the trammel-net catch of the engine's test
# (TrammelNetData), by R's optim (R 4.2) from 60 random starts.
#   Rscript tests/selectivity/reference/bimodal_trammel.R
# The catch was drawn as
#   set.seed(15); pop <- 15 exp(-(l - 26)^2 / 98) at l = 10.5..45.5;
#   rpois(., pop r(l, m)) with r of (4.149, 0.421, 5.889, 0.053, 0.236);
# the classes below 12.5 and above 38.5 caught nothing and are left out.
l <- 12.5:38.5
m <- c(3.8, 4.4, 5.0, 5.6, 6.4)
n <- rbind(
  c(2, 1, 2, 10, 7, 3, 3, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  c(0, 0, 2, 1, 7, 5, 7, 7, 4, 4, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  c(0, 0, 0, 0, 0, 3, 5, 12, 13, 19, 6, 9, 2, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  c(0, 0, 0, 0, 0, 0, 1, 3, 6, 8, 11, 11, 10, 6, 6, 2, 2, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0),
  c(0, 0, 0, 0, 0, 1, 0, 0, 1, 6, 6, 8, 12, 15, 18, 19, 13, 10, 4, 3, 1, 0, 0, 0, 0, 0, 1))

# The engine's model: r = r1 + |w| r2 with two normal-scale curves,
# r_i(l, m) = exp(-(l - |k_a| m)^2 / (2 (k_b m)^2)); LL = sum n ln(r / sum r)
# over the cells with a catch, the sum over the meshes of each class.
curve <- function(p, mesh)
  exp(-(l - abs(p[1]) * mesh)^2 / (2 * (p[2] * mesh)^2)) +
    abs(p[5]) * exp(-(l - abs(p[3]) * mesh)^2 / (2 * (p[4] * mesh)^2))
loglik <- function(p) {
  r <- t(sapply(m, function(mesh) curve(p, mesh)))
  s <- colSums(r)
  v <- sum(ifelse(n > 0, n * log(r / rep(s, each = nrow(n))), 0))
  if (is.finite(v)) v else -1e300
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

set.seed(2)
best <- NULL
lls <- c()
for (i in 1:60) {
  start <- c(runif(1, 3, 7), runif(1, 0.05, 1), runif(1, 3, 8),
             runif(1, 0.05, 1), exp(runif(1, log(0.05), log(20))))
  o <- tryCatch(fit(start), error = function(e) NULL)
  if (is.null(o) || !is.finite(o$value)) next
  lls <- c(lls, o$value)
  if (is.null(best) || o$value > best$value) best <- o
}
show("best of 60 starts", best)
print(head(sort(table(round(lls, 2)), decreasing = TRUE), 6))
