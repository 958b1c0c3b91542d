#pragma once
// Least squares through the singular value decomposition, shared by the NUV_math2 routines
// and the curve fit. Internal.

#include "nuv/matrix/TMatrix.hpp"
#include "nuv/scalar/TVector.hpp"

namespace nuv::detail {

/// Least-squares (minimum-norm when A is rank deficient or has fewer rows than columns)
/// solution of A·x = b: A has n columns (unknowns) and m rows (equations) and is overwritten by
/// U; b holds m values; x (sized n by the caller) receives the solution; StdErr, when given
/// (sized n), the standard errors of the coefficients. With m >= n the columns are first
/// balanced (each multiplied by the power of two that brings its 2-norm into [0.5, 1), as GSL's
/// multifit_linear does; x and StdErr are scaled back exactly), so each coefficient keeps the
/// digits its own column allows, and x is refined once on the residual b − A·x summed in twice
/// the working precision. Singular values below 1e-14 times the largest (of the balanced matrix)
/// are dropped and set NearSingular, as does a matrix without any non-zero singular value; when
/// any is dropped, A itself is decomposed instead, so the minimum-norm solution is that of the
/// caller's units. False when the decomposition fails (no convergence, AbortMathProc) or an
/// argument is null. (StdErr stands for the "stderr" argument, a macro name in C++.)
bool SolveBySingValDecomp(TMatrix* A, TVector* b, TVector* x, TVector* StdErr, bool& NearSingular);
/// The same, handing back V (n by n) and the singular values W with the dropped ones set to 0,
/// from which the full covariance of x is formed as Σₖ V(k, r)·V(k, s)/W(k)²: V's rows are
/// those of the balanced decomposition times the column factors (D·V, orthogonal only where no
/// column was scaled), W the singular values of the matrix decomposed.
bool SolveBySingValDecomp(TMatrix* A, TVector* b, TVector* x, TVector* StdErr, bool& NearSingular,
                          TMatrix& V, TVector& W);

/// Back substitution x := V·diag(1/W)·Uᵀ·b, with 1/w taken as 0 where w = 0; StdErr(r), when
/// given, := sqrt(Σₖ V(k, r)²/w(k)²) over the non-zero w(k). x and StdErr are written through
/// SetVal and not resized. True (false only for a null U, V, W, b or x).
bool SingValBackSubst(TMatrix* U, TMatrix* V, TVector* W, TVector* b, TVector* x, TVector* StdErr);

}  // namespace nuv::detail
