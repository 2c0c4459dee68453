#include "screen/regions/PlayerSlotLayout.h"

namespace quorvel::PlayerSlotLayout {

std::optional<OCRROIConfig> adjusted(const OCRROIConfig &config, int count)
{
    if (count < 0)
        count = 0;
    const auto wanted = static_cast<std::size_t>(count);
    if (config.playerSlots.size() == wanted)
        return std::nullopt;
    OCRROIConfig result = config;
    if (result.playerSlots.size() > wanted) {
        result.playerSlots.resize(wanted);
    } else {
        while (result.playerSlots.size() < wanted) {
            const int k = static_cast<int>(result.playerSlots.size());
            result.playerSlots.push_back(PlayerSlotROI{OCRROIConfig::defaultSeatArea(k)});
        }
    }
    return result;
}

} // namespace quorvel::PlayerSlotLayout
