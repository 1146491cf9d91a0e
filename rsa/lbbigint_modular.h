#pragma once

#include "rsa/lbbigint_limbs.h"

namespace rz::limbs {

// out = base^e in Montgomery form (base < m in ordinary form, e of ebits bits; e = 0 gives one).
void MontPower(const Montgomery& ctx, const Limb* base, const Limb* e, std::size_t ebits, Limb* out);

} // namespace rz::limbs
