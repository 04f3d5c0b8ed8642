// The table of views; see views.h. Its rows are in ViewId order.
#include "browser/views.h"

#include "browser/contents_view.h"
#include "browser/shelf_view.h"
#include "browser/title_list.h"

namespace {

const ViewPeer* const Peers[ViewCount] = {&ListPeer, &ContentsPeer, &ShelfPeer};

}  // namespace

const ViewPeer& PeerOf(ViewId view) { return *Peers[static_cast<int>(view)]; }

Outcome SwitchTo(Browser& b, const BrowsePosition& position) {
    b.view = position.view;
    return Peer(b).enter(b, position);
}
