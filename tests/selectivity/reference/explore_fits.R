# The explore phase's curves of the D1 work file (two meshes, classes 15..27
# of width 2 cm, midpoints 16..28), fitted by least squares to the
# densities per unit length, catch / (total catch x class width), as the
# program defines its curves:
#   normal  exp(-d^2 / (2 sd^2)) / (sd 2.5066),  d = l - mean
#   skewed  the same times (1 - sqrt(sd^3) skew / 2 (d/sd - d^3 / (3 sd^3)))
# both floored at 1e-6.  The minimum of each is the best of 200 random
# starts (Nelder-Mead, then BFGS).
#   Rscript tests/selectivity/reference/explore_fits.R
l <- seq(16, 28, 2)
width <- 2
catches <- list(mesh5 = c(2, 10, 25, 30, 18, 6, 2), mesh6 = c(1, 3, 10, 22, 28, 20, 8))
normal <- function(p, x) {
  d <- x - p[1]
  pmax(exp(-d^2 / (2 * p[2]^2)) / (p[2] * 2.5066), 1e-6)
}
skewed <- function(p, x) {
  d <- x - p[1]
  sd <- p[2]
  pmax(exp(-d^2 / (2 * sd^2)) / (sd * 2.5066) * (1 - sqrt(sd^3) * p[3] / 2 * (d / sd - d^3 / (3 * sd^3))), 1e-6)
}
best_fit <- function(curve, density, parameters) {
  ssq <- function(p) if (p[2] <= 0) 1e10 else sum((density - curve(p, l))^2)
  set.seed(1)
  best <- NULL
  for (i in 1:200) {
    start <- c(runif(1, 16, 28), runif(1, 0.5, 6), if (parameters == 3) runif(1, -1, 1))
    o <- optim(start, ssq, control = list(reltol = 1e-15, maxit = 20000))
    o <- optim(o$par, ssq, method = "BFGS", control = list(reltol = 1e-16, maxit = 10000))
    if (is.null(best) || o$value < best$value) best <- o
  }
  best
}
for (mesh in names(catches)) {
  n <- catches[[mesh]]
  density <- n / (sum(n) * width)
  for (model in c("normal", "skewed")) {
    o <- best_fit(get(model), density, if (model == "normal") 2 else 3)
    cat(mesh, model, sprintf("%.7f", o$par), "SSQ", sprintf("%.7g", o$value), "\n")
  }
  # The arithmetic mean and SD of the fish, from the classes' midpoints.
  cat(mesh, "mean", sprintf("%.4f", sum(n * l) / sum(n)),
      "SD", sprintf("%.4f", sqrt(sum(n * (l - sum(n * l) / sum(n))^2) / (sum(n) - 1))), "\n")
}
