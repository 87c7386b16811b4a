/*
 * Draws six characters from a generator that is seeded on the first call and kept for later ones.
 */
#include "host/random_name.h"

#include <random>

namespace zelvo::host {

std::string random_letters() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The bounds are inclusive and sizeof counts the closing NUL: 63 - 2 gives 61, the last of 62
  // characters.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (int i = 0; i < 6; ++i) letters += kLetters[pick(generator)];
  return letters;
}

}  // namespace zelvo::host
