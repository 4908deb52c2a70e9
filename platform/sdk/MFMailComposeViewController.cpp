/*
 * Shows a mail compose sheet and turns its contents into a MIME message file. The setters fill
 * plain members; loadView copies them into labels, and send reads them again through messageText,
 * which builds headers and parts with the helpers at the top. The two buttons lead to send or
 * cancel, and both end in finish, which tells the delegate once. Process-wide atomics hold the
 * can-send setting, the result scripted for the next send and a message serial. Set recipients,
 * subject, body and attachments before the view loads, because no setter refreshes the labels.
 */
#include "platform/sdk/MFMailComposeViewController.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SystemText.h"
#include "platform/core/UTF8.h"
#include "platform/sdk/SystemSheetButton.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

std::atomic<bool> gCanSendMail{true};
// One-shot: send takes the value and puts Sent back in the same step. Stored as int, so each use
// casts to or from the enum.
std::atomic<int> gNextResult{int(MFMailComposeResult::Sent)};
// Runs for the life of the process. resetForTesting leaves it alone, so ids of messages built
// within the same second still differ after a reset.
std::atomic<unsigned> gMessageCounter{0};

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes into the table. Empty input
// gives an empty string.
std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += table[n >> 18 & 63], out += table[n >> 12 & 63], out += table[n >> 6 & 63],
            out += table[n & 63];
    }
    // One or two bytes may be left over; the missing low bits stay zero and '=' fills up to four
    // characters. The single byte "M" (77) gives indexes 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16;
        out += table[n >> 18 & 63], out += table[n >> 12 & 63], out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += table[n >> 18 & 63], out += table[n >> 12 & 63], out += table[n >> 6 & 63], out += '=';
    }
    return out;
}

// Body lines of at most 76 characters.
std::string wrapped(const std::string& encoded) {
    std::string out;
    // The last line ends in CRLF too, so messageText can put a boundary straight after it. 100
    // characters give lines of 76 and 24; empty input gives none.
    for (std::size_t i = 0; i < encoded.size(); i += 76) {
        out += encoded.substr(i, 76) + "\r\n";
    }
    return out;
}

// A header value with no line breaks or control characters left, so outside text cannot add fields.
std::string headerSafe(const std::string& text) {
    std::string out;
    // The bytes must be unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative,
    // compare below 0x20 and turn into spaces.
    for (unsigned char c : text) {
        out += (c < 0x20 || c == 0x7f) ? ' ' : char(c);
    }
    return out;
}

bool isASCII(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// Plain ASCII as it is; anything else as RFC 2047 encoded words of whole UTF-8 characters.
std::string encodedHeaderText(const std::string& text) {
    // Control characters go first, so they cannot survive inside the base64 of an encoded word
    // either.
    std::string safe = headerSafe(text);
    if (isASCII(safe)) {
        return safe;
    }
    std::string out;
    std::size_t i = 0;
    while (i < safe.size()) {
        std::size_t end = i;
        // 45 bytes give 60 base64 characters, short enough for one folded line each.
        while (end < safe.size() && end - i < 45) {
            // Moves on by whole characters, so no encoded word splits one. With two-byte
            // characters a word stops at 44 bytes, since the next would reach 46. The end > i test
            // lets the first character in regardless, so each word makes progress.
            const std::size_t next = end + UTF8::decode(safe, end).length;
            if (next - i > 45 && end > i) {
                break;
            }
            end = next;
        }
        // CRLF and a space fold the header. Decoders drop white space between neighbouring encoded
        // words, so the text joins up again without gaps.
        if (!out.empty()) {
            out += "\r\n ";
        }
        // The markers add 12 characters to at most 60 of base64: 72, within the 75 that RFC 2047
        // allows for one word.
        out += "=?UTF-8?B?" + base64(safe.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

// Puts each address after the first on its own folded line. headerSafe keeps breaks out of the
// addresses, so the only ones here are the folds.
std::string addressList(const std::vector<std::string>& addresses) {
    std::string out;
    for (const auto& address : addresses) {
        if (!out.empty()) {
            out += ",\r\n ";
        }
        out += headerSafe(address);
    }
    return out;
}

// Formats in UTC from fixed English names, because the mail format does not follow the locale as
// strftime would. Fractions of a second are dropped; 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
std::string rfc5322Date(double date) {
    const std::time_t seconds = static_cast<std::time_t>(date);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday],
                  utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

} // namespace

bool MFMailComposeViewController::canSendMail() {
    return gCanSendMail;
}
void MFMailComposeViewController::setCanSendMailForTesting(bool can) {
    gCanSendMail = can;
}
void MFMailComposeViewController::setNextResultForTesting(MFMailComposeResult result) {
    gNextResult = int(result);
}
void MFMailComposeViewController::resetForTesting() {
    gCanSendMail = true;
    gNextResult = int(MFMailComposeResult::Sent);
}

std::string MFMailComposeViewController::outboxFolder() {
    return FileSystem::joinPath(Sandbox::dataDirectory(), "Outbox");
}

bool MFMailComposeViewController::addAttachmentData(const Data& data, const std::string& mimeType,
                                                    const std::string& fileName) {
    if (data.empty() || !FileSystem::isPlainFileName(fileName)) {
        return false;
    }
    // An empty MIME type is accepted here; messageText writes a generic binary type in its place.
    attachments_.push_back({data, mimeType, fileName});
    return true;
}

std::string MFMailComposeViewController::messageText(double date) const {
    const unsigned serial = ++gMessageCounter;
    char id[96];
    std::snprintf(id, sizeof id, "<%lld.%u@outbox.localhost>", static_cast<long long>(date), serial);
    std::string m;
    m += "Date: " + rfc5322Date(date) + "\r\n";
    m += "From: user@localhost\r\n";
    // To and Cc are left out when empty, since those fields need at least one address; Subject may
    // be blank and is written regardless.
    if (!to_.empty()) {
        m += "To: " + addressList(to_) + "\r\n";
    }
    if (!cc_.empty()) {
        m += "Cc: " + addressList(cc_) + "\r\n";
    }
    m += "Subject: " + encodedHeaderText(subject_) + "\r\n";
    m += std::string("Message-ID: ") + id + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    // Ends in one CRLF; each use adds a second one, the blank line that separates headers from
    // content.
    const std::string bodyType = std::string(bodyIsHTML_ ? "text/html" : "text/plain") +
                                 "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n";
    if (attachments_.empty()) {
        m += "Content-Type: " + bodyType + "\r\n" + wrapped(base64(body_));
        return m;
    }
    // The underscore and hyphen are not in the base64 alphabet, so no encoded line can be mistaken
    // for a delimiter.
    const std::string boundary =
        "=_tavik_" + std::to_string(static_cast<long long>(date)) + "_" + std::to_string(serial);
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: " + bodyType + "\r\n" + wrapped(base64(body_));
    for (const auto& attachment : attachments_) {
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " +
             headerSafe(attachment.mimeType.empty() ? "application/octet-stream" : attachment.mimeType) +
             "\r\n";
        m += "Content-Disposition: attachment; filename=\"" + encodedHeaderText(attachment.fileName) +
             "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += wrapped(base64(std::string(attachment.data.begin(), attachment.data.end())));
    }
    // The extra "--" after the boundary marks the end of the last part.
    m += "--" + boundary + "--\r\n";
    return m;
}

// Builds the sheet from the members as they are now. It calls shared_from_this, so a shared_ptr
// must already own the composer.
void MFMailComposeViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat width = bounds.size.width;
    auto view = UIView::create(bounds);
    view->setBackgroundColor(UIColor::whiteColor());
    auto bar = UIView::create(CGRectMake(0, 0, width, 64));
    bar->setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
    view->addSubview(bar);
    // 88 points stay free on both sides: each button is 80 wide and sits 8 from the edge.
    auto title = UILabel::create(CGRectMake(88, 20, width - 176, 44));
    title->setText(subject_.empty() ? SystemText::localized("New Message") : subject_);
    title->setFont(UIFont::boldSystemFontOfSize(17));
    title->setTextAlignment(NSTextAlignment::Center);
    view->addSubview(title);

    CGFloat y = 64;
    // Adds one 44-point row with a hairline at its bottom and moves y down by reference. The two
    // rows start at 64 and 108, leaving y at 152 for the body.
    auto field = [&](const std::string& name, const std::string& value) {
        auto label = UILabel::create(CGRectMake(16, y, width - 32, 44));
        label->setText(name + " " + value);
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(UIColor::darkGrayColor());
        view->addSubview(label);
        auto line = UIView::create(CGRectMake(16, y + 43.5, width - 16, 0.5));
        line->setBackgroundColor(UIColor::lightGrayColor());
        view->addSubview(line);
        y += 44;
    };
    std::string to;
    for (const auto& address : to_) {
        to += (to.empty() ? "" : ", ") + address;
    }
    field(SystemText::localized("To:"), to);
    field(SystemText::localized("Subject:"), subject_);
    auto body = UILabel::create(CGRectMake(16, y + 8, width - 32, bounds.size.height - y - 16));
    std::string text = body_;
    for (const auto& attachment : attachments_) {
        text += "\n[" + attachment.fileName + "]";
    }
    body->setText(text);
    body->setFont(UIFont::systemFontOfSize(14));
    body->setNumberOfLines(0);
    // Text starts at the top of the sheet, as in a mail editor.
    const CGSize fitted = body->sizeThatFits(CGSizeMake(width - 32, bounds.size.height - y - 16));
    // Shrinks the label to its text but never past the space left, which ends 8 points above the
    // bottom. On a 568-point screen that space is 568 - 152 - 16 = 400.
    body->setFrame(CGRectMake(16, y + 8, width - 32, std::min(fitted.height, bounds.size.height - y - 16)));
    view->addSubview(body);

    const UIColor tint = barTint_.value_or(SystemSheetButton::systemBlue());
    // The composer owns the buttons, so a strong reference in their handlers would form a cycle
    // and keep it alive.
    std::weak_ptr<MFMailComposeViewController> weak =
        std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    cancelButton_ = SystemSheetButton::create(
        this, CGRectMake(8, 20, 80, 44), SystemText::localized("Cancel"),
        [weak] {
            if (auto self = weak.lock()) self->cancel();
        },
        tint);
    view->addSubview(cancelButton_);
    sendButton_ = SystemSheetButton::create(
        this, CGRectMake(width - 88, 20, 80, 44), SystemText::localized("Send"),
        [weak] {
            if (auto self = weak.lock()) self->send();
        },
        tint);
    view->addSubview(sendButton_);
    setView(view);
}

std::shared_ptr<UIButton> MFMailComposeViewController::sendButton() {
    // Called for its effect: the button exists only after loadView has run.
    view();
    return sendButton_;
}

std::shared_ptr<UIButton> MFMailComposeViewController::cancelButton() {
    view();
    return cancelButton_;
}

void MFMailComposeViewController::send() {
    // Checked before anything else, so a second tap neither uses up the result scripted for the
    // next composer nor writes another file.
    if (finished_) {
        return;
    }
    auto result = MFMailComposeResult(gNextResult.exchange(int(MFMailComposeResult::Sent)));
    if (result == MFMailComposeResult::Failed) {
        finish(result, MFMailComposeError{1, "The mail could not be sent."});
        return;
    }
    // A scripted Cancelled or Saved is reported without an error and writes nothing.
    if (result != MFMailComposeResult::Sent) {
        finish(result, std::nullopt);
        return;
    }
    const double date = RunLoop::main().wallTime();
    const std::string folder = outboxFolder();
    // A fresh name: never replace a message already in the outbox.
    std::string path;
    // The empty path forces a first round. If "1700000000-1.eml" exists, the next try is
    // "1700000000-2.eml".
    for (unsigned n = 1; path.empty() || FileSystem::fileExists(path); ++n) {
        path = FileSystem::joinPath(folder, std::to_string(static_cast<long long>(date)) + "-" +
                                                std::to_string(n) + ".eml");
    }
    // messageText runs only once the folder is there, so a failed folder creation uses no serial.
    if (!FileSystem::createDirectories(folder) || !FileSystem::writeFileAtomically(path, messageText(date))) {
        TLOG_ERROR("[MailComposer] Cannot write the message into [{}]", folder);
        finish(MFMailComposeResult::Failed,
               MFMailComposeError{2, "The message could not be saved to the outbox."});
        return;
    }
    // Set before finish, so the delegate can already read sentMessagePath in its callback.
    sentPath_ = path;
    finish(MFMailComposeResult::Sent, std::nullopt);
}

// Leaves a scripted result in place for the next send.
void MFMailComposeViewController::cancel() {
    finish(MFMailComposeResult::Cancelled, std::nullopt);
}

void MFMailComposeViewController::finish(MFMailComposeResult result,
                                         const std::optional<MFMailComposeError>& error) {
    if (finished_) {
        return;
    }
    // Set before the delegate runs, so a send or cancel made from the callback does nothing.
    finished_ = true;
    TLOG_INFO("[MailComposer] finished: {}", int(result));
    // Keeps the composer alive through the callback, where the delegate may drop the last other
    // reference.
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        delegate->mailComposeController(*this, result, error);
    }
}
