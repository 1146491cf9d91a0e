#pragma once

#include "core/cpu_features.h"

#include <gtest/gtest.h>

#include <string>

namespace rz::test {

// Runs a test once with the processor feature switched off and once with it on (skipped where
// the processor lacks it), so that both paths answer the same cases.
template <CpuFeature Feature> class CpuPathTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !CpuSupports(Feature)) {
            GTEST_SKIP() << "the processor lacks this feature";
        }
        m_previous = CpuUse(Feature, GetParam());
    }
    void TearDown() override { CpuUse(Feature, m_previous); }

private:
    bool m_previous = false;
};

// Sets a processor feature for its lifetime (never on where the processor lacks it), then restores it.
class CpuFeatureSetting {
public:
    CpuFeatureSetting(CpuFeature feature, bool on) : m_feature(feature), m_previous(CpuUse(feature, on)) {}
    CpuFeatureSetting(const CpuFeatureSetting&) = delete;
    CpuFeatureSetting& operator=(const CpuFeatureSetting&) = delete;
    ~CpuFeatureSetting() { CpuUse(m_feature, m_previous); }

private:
    CpuFeature m_feature;
    bool m_previous;
};

} // namespace rz::test
