/*
 * Holds a bare pointer, so an installed object must outlive its use here.
 */
#include "ui/VideoOffers.h"

namespace qel {

namespace {
VideoOffers* installed = nullptr;
}

VideoOffers& VideoOffers::get() {
    static VideoOffers none;
    return installed ? *installed : none;
}

void VideoOffers::install(VideoOffers* offers) { installed = offers; }

}  // namespace qel
