/*
 * Fills in a run's data file paths and builds the UTF-8 status texts a front end shows during and
 * after a run.
 */
#include "engine/RunFrontEnd.h"

#include "base/Cp932Text.h"
#include "engine/DataPaths.h"

namespace quorrel {

void PlaceDataFiles(RunSettings& settings) {
    settings.scratchFile = ScratchFile();
    settings.referenceDatabase = ReferenceDatabase();
    // An online run leaves corpIndexFile as it was.
    if (settings.offline)
        settings.corpIndexFile = CorpIndexFile();
}

std::string ProgressStatusText(int rowsDone, int rowTotal) {
    return "電話番号リストより " + std::to_string(rowsDone) + "件/" + std::to_string(rowTotal) +
           "件 処理中...";
}

std::string StateCountsText(const std::array<int, kLookupStateCount>& counts) {
    std::string text;
    for (int state = 0; state < kLookupStateCount; ++state) {
        if (counts[static_cast<std::size_t>(state)] == 0)
            continue;
        if (!text.empty())
            text += " / ";
        // LookupStateText gives cp932, hence the conversion; example: counts 2 and 5 in two states
        // give "<first> 2件 / <second> 5件", in LookupState order.
        text += cp932::ToUtf8(LookupStateText(static_cast<LookupState>(state))) + " " +
                std::to_string(counts[static_cast<std::size_t>(state)]) + "件";
    }
    return text;
}

} // namespace quorrel
