#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelvo::config {

// The discrete Fourier transform over the field of prime_field.h, for exact
// products of long numbers: for sequences a and b whose cyclic convolution
// has no sum reaching the prime, that convolution is
// inverse(forward(a) * forward(b)) / n, with * taken element by element.
// Lengths are powers of two. The tables of roots grow to the longest
// length used and are kept.
//
// The butterflies leave residues not fully reduced, which saves most of the
// comparisons: forward takes and gives values below 2p, inverse takes and
// gives values below 4p; `% kFieldPrime` gives the residue itself.
class NumberTheoreticTransform {
 public:
  // Natural order in, bit-reversed order out.
  void forward(std::span<std::uint64_t> values);

  // Bit-reversed order in, natural order out, multiplied by the length:
  // inverse(forward(x)) = n x. Leaving out the division lets callers fold
  // it into a multiplication they make anyway.
  void inverse(std::span<std::uint64_t> values);

 private:
  void prepare(std::size_t length);

  // roots_[h + j] is w^j for the root of unity w of order 2h, for every
  // power of two h below the longest length, in Montgomery form below p;
  // inverse_roots_ holds w^-j.
  std::vector<std::uint64_t> roots_;
  std::vector<std::uint64_t> inverse_roots_;
};

}  // namespace zelvo::config
