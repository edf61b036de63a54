// Tests and fuzz targets reach into every layer: they name its types and
// functions unqualified, whichever layer's namespace holds them.
#ifndef BRIVALTO_TESTS_ALL_LAYERS_H_
#define BRIVALTO_TESTS_ALL_LAYERS_H_

namespace brivalto {
namespace app {}
namespace config {}
namespace console {}
namespace stats {}
using namespace app;
using namespace config;
using namespace console;
using namespace stats;
}  // namespace brivalto

#endif  // BRIVALTO_TESTS_ALL_LAYERS_H_
