#include "RunFrontEnd.h"

namespace quorrel {

std::string ProgressStatusText(int rowsDone, int rowTotal) {
    return "電話番号リストより " + std::to_string(rowsDone) + "件/" + std::to_string(rowTotal) +
           "件 処理中...";
}

} // namespace quorrel
