#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "tests/tuner/link/ClaimRules.h"
#include "tuner/platform/CoreSettingsStore.h"

TEST(CoreSettingsStore, AClaimedArrivalOnlyAsksWhetherTheClaimExists) {
  QTemporaryDir dir;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  platform::CoreSettingsStore claims;
  ExpectClaimRules(claims);
}
