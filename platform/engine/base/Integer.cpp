/*
 * Builds the wrapper through createAndInit; its init step cannot fail.
 */
#include "engine/base/Integer.h"

namespace engine {

Integer* Integer::create(int value) {
    return createAndInit<Integer>(value);
}

}  // namespace engine
