// QMDispatcher: a message forwarded as the packet it arrived in.
//
// A logger writes its DispatchID among the first items of the packet
// (MsgType, MsgContent, DispatchID, then the rest). Forwarding such a packet
// needs only that item changed to the forwarding dispatcher's DispatchID:
// the rest goes on byte for byte, with no parse and no encoding again.
// Packets in another form (the item quoted or after a quoted or spaced one,
// or a DispatchID named twice) are left to the caller to encode anew, so
// the remote always reads the fields the forwarding dispatcher read.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::dispatcher {

// Appends to Frame the plain frame (header and packet) of Packet, a
// message's transport packet with its "<BOM>" and "<EOM>", naming DispatchID
// in place of its own. False, and Frame as it was, when the packet is not in
// the form above or DispatchID cannot stand unquoted.
bool BuildForwardFrame(std::string_view Packet, std::string_view DispatchID, std::string& Frame);

}  // namespace quillmar::dispatcher
