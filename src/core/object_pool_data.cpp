/*
 * Describes the pool configuration asset as a list of pool records, each with its own fields.
 */
#include "core/object_pool_data.h"

namespace Kestrivane {

void PoolConfiguration::DescribeFields(Holdout::RecordBuilder<PoolConfiguration>& b) {
  // These strings are the keys written in scene files, so renaming one breaks existing data.
  b.Field("scriptName", &PoolConfiguration::scriptName)
      .Field("prefab", &PoolConfiguration::prefab)
      .Field("poolSize", &PoolConfiguration::poolSize, Holdout::IntRange{0, kMaxPoolSize})
      .Field("preSeed", &PoolConfiguration::preSeed);
}

void ObjectPoolData::DescribeFields(Holdout::RecordBuilder<ObjectPoolData>& b) {
  b.Field("poolConfigurations", &ObjectPoolData::poolConfigurations);
}

}  // namespace Kestrivane
