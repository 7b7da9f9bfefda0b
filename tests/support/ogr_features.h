#pragma once
// The features GDAL lists: each "OGRFeature(" of an `ogrinfo -al` listing is one feature.
#include <string>

namespace testing_support {

inline long countOgrFeatures(const std::string& ogrinfoListing) {
    long n = 0;
    for (std::size_t at = 0; (at = ogrinfoListing.find("OGRFeature(", at)) != std::string::npos; ++at)
        ++n;
    return n;
}

} // namespace testing_support
