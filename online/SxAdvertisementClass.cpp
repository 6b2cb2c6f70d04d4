/*
 * Runs one check at a time for a publisher notice: a queued local reminder comes first, otherwise
 * the notice is fetched on noticeThread. Both ways reach the screen through handleAsyncUpdate,
 * which drops the thread and shows the picture in a call-out box. Closing that box, by click or
 * dismissal, goes through buttonClicked, which records the id in the seen file and gives up the
 * box. noticeThread works on the object in currentNotice, and isBusy keeps startNotices from
 * replacing it while the thread, a pending update or the box exists.
 */
#include "online/SxAdvertisementClass.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "core/SxPublisherServer.h"
#include "core/SxUntrustedText.h"
#include "online/SxAdvertisementCallback.h"
#include "online/SxKorvNotification.h"
#include "online/SxSetupKorvNotifications.h"
#include "platform/AtomicFileWriter.h"
#include "platform/KnownFolders.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxFrame.h"
#include "ui/kit/SxImageButton.h"

namespace
{
    const char* const noticePath = "/notify/WinOS.korvNotification";
    const char* const reminderSuffix = ".korvNotification";
    const char* const pictureSuffix = ".korvPicture";
    constexpr int64_t maxSeenFileBytes = 1024 * 1024;
    // More reminders than this in the folder are left for later checks.
    constexpr int maxReminders = 64;

    // Searches depth first and tests a child before its own descendants; the parent passed in is
    // not tested itself.
    juce::Component* findDescendantNamed(juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = findDescendantNamed(*child, name))
                return found;
        }
        return nullptr;
    }

    // The file as text when it is a plain file of at most maxBytes.
    juce::String readSmallFile(const juce::File& file, int64_t maxBytes)
    {
        if (! file.existsAsFile() || file.getSize() > maxBytes)
            return {};
        juce::MemoryBlock bytes;
        // The size is checked again on the loaded bytes because the file may have grown since
        // getSize.
        if (! file.loadFileAsData(bytes) || (int64_t) bytes.getSize() > maxBytes)
            return {};
        return SxUntrustedText::fromTextFileBytes(bytes.getData(), bytes.getSize());
    }

    // When the file yields no XML the set stays empty, so isNoticeSeen then answers false.
    SxPropertySet readSeenFlags()
    {
        SxPropertySet flags;
        if (const auto xml = SxPropertySet::parseXmlText(readSmallFile(SxAdvertisementClass::getSeenFile(),
                                                                       maxSeenFileBytes)))
            flags.fromPlistXml(*xml);
        return flags;
    }

    bool writeSeenFlags(const SxPropertySet& flags)
    {
        const auto file = SxAdvertisementClass::getSeenFile();
        if (file == juce::File() || ! file.getParentDirectory().createDirectory())
            return false;
        const auto xml = flags.toPlistXml();
        return AtomicFileWriter::write(file, [&xml](juce::OutputStream& output)
        {
            juce::XmlElement::TextFormat format;
            format.lineWrapLength = 60;
            xml->writeTo(output, format);
            return true;
        });
    }
}

SxAdvertisementClass::SxAdvertisementClass() { setInterceptsMouseClicks(false, false); }

SxAdvertisementClass::~SxAdvertisementClass()
{
    // The thread first: its last step triggers the hand-back.
    noticeThread.reset();
    // Cancelled after the thread has gone, since a running thread could trigger the update again.
    cancelPendingUpdate();
    removeNoticeContent();
    if (callOut != nullptr)
    {
        // Cleared first so that closing the box here does not come back through controlChanged and
        // mark the notice seen.
        callOut->dismissListener = nullptr;
        if (auto* frame = getRegisteredFrame())
            frame->exitPanelModalState(callOut.get());
        callOut.reset();
    }
}

juce::File SxAdvertisementClass::getStorageFolder()
{
    const auto product = getRegisteredProductName();
    // getChildFile resolves separators and "..", so a name that is not plain could lead out of the
    // support folder.
    if (! isPlainFileName(product))
        return {};
    return KnownFolders::applicationData().getChildFile("Application Support").getChildFile(product);
}

juce::File SxAdvertisementClass::getReminderFolder()
{
    const auto base = getStorageFolder();
    return base == juce::File() ? juce::File() : base.getChildFile("RemindNotifications");
}

juce::File SxAdvertisementClass::getSeenFile()
{
    const auto base = getStorageFolder();
    return base == juce::File() ? juce::File() : base.getChildFile("Notifications").getChildFile("notification.plist");
}

juce::Rectangle<int> SxAdvertisementClass::fitNoticePicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return { juce::jmax(0, width), juce::jmax(0, height) };
    // The width is set to 512 first, and the height follows: 300 x 600 would give 512 x 1024,
    // which is too tall, so the height becomes 512 and the width 300 * 512 / 600 = 256. Smaller
    // pictures are enlarged the same way. The products are formed in 64 bits so that large sides
    // do not overflow.
    const auto fittedHeight = (int64_t) height * fittedSide / width;
    if (fittedHeight <= fittedSide)
        return { fittedSide, (int) fittedHeight };
    return { (int) ((int64_t) width * fittedSide / height), fittedSide };
}

bool SxAdvertisementClass::isBusy() const
{
    // A finished thread still counts until handleAsyncUpdate resets it. The pending update is
    // tested separately because a reminder that has its picture triggers one without a thread.
    return noticeThread != nullptr || callOut != nullptr || isUpdatePending();
}

SxPublisherServer SxAdvertisementClass::getPublisherServer() const
{
    auto* frame = getRegisteredFrame();
    return SxPublisherServer::fromSettings(frame != nullptr ? frame->getMainSettings() : nullptr);
}

juce::String SxAdvertisementClass::getNoticeURL()
{
    return getPublisherServer().addressFor(noticePath).toString(false);
}

juce::Array<juce::File> SxAdvertisementClass::listReminderFiles()
{
    const auto folder = getReminderFolder();
    if (! folder.isDirectory())
        return {};
    return folder.findChildFiles(juce::File::findFiles, true, juce::String("*") + reminderSuffix,
                                 juce::File::FollowSymlinks::no);
}

void SxAdvertisementClass::loadReminders()
{
    for (const auto& file : listReminderFiles())
    {
        // The limit includes reminders left in the list by earlier checks, as a check takes out at
        // most one.
        if (reminders.size() >= maxReminders)
            break;
        auto notice = std::make_unique<SxKorvNotification>(juce::String(), callback, this);
        if (! notice->readReminderText(readSmallFile(file, (int64_t) SxKorvNotification::maxReminderBytes)))
            continue;
        notice->sourceFile = file;

        // A reminder still listed is not appended a second time.
        bool listed = false;
        // Files stay in the folder until their reminder is taken, so a later check reads them
        // again; comparing ids also drops a second file with the same id.
        for (auto* reminder : reminders)
            listed = listed || reminder->getNotificationID() == notice->getNotificationID();
        if (! listed)
            reminders.add(notice.release());
    }
}

void SxAdvertisementClass::startNotices()
{
    if (isBusy())
        return;

    // Done before the address test, so reminders are queued even while there is no address; they
    // wait in the list for a later check.
    loadReminders();
    const auto address = getNoticeURL();
    if (address.isEmpty())
        return;

    if (! reminders.isEmpty())
    {
        // The last reminder is taken and the others stay queued. Replacing currentNotice is
        // allowed here because isBusy has ruled out a thread still working on the old one and a
        // box still showing its button.
        currentNotice.reset(reminders.removeAndReturn(reminders.size() - 1));
        takeReminderFiles(*currentNotice);
        // A reminder without a picture fetches it from "imageURL", which is
        // network work for the notice thread.
        if (! currentNotice->hasPicture() && currentNotice->passesFilter()
            && currentNotice->getImageURL().isNotEmpty())
        {
            startNoticeThread(false);
            return;
        }
        // Uses the same hand-back as the thread, so showNotice is reached from handleAsyncUpdate
        // in both cases.
        if (currentNotice->hasPicture() && currentNotice->passesFilter())
            triggerAsyncUpdate();
        // Also reached by a reminder that fails the filter or has no picture and no image address;
        // the check then ends without asking the server.
        return;
    }

    currentNotice = std::make_unique<SxKorvNotification>(address, callback, this);
    startNoticeThread(true);
}

// Needs currentNotice to be set. With fetchDocument false the notice's text is already there from
// the reminder file and its picture is what remains to be fetched.
void SxAdvertisementClass::startNoticeThread(bool fetchDocument)
{
    noticeThread = std::make_unique<SxSetupKorvNotifications>(*currentNotice, *this, fetchDocument,
                                                              getPublisherServer());
    noticeThread->startThread();
}

void SxAdvertisementClass::takeReminderFiles(SxKorvNotification& notice)
{
    const auto& id = notice.getNotificationID();
    // The id becomes part of a file name below, so it is checked before any path is built from it.
    if (! SxKorvNotification::isAcceptableId(id))
        return;
    const auto picture = getReminderFolder().getChildFile(id + pictureSuffix);
    // A link, a missing file or one over the size limit leaves the notice without a picture, and
    // startNotices then tries its image address.
    if (! picture.isSymbolicLink() && picture.existsAsFile()
        && picture.getSize() <= (int64_t) SxKorvNotification::maxPictureBytes)
    {
        juce::MemoryBlock bytes;
        if (picture.loadFileAsData(bytes))
            if (const auto image = SxKorvNotification::decodePicture(bytes.getData(), bytes.getSize());
                image.isValid())
                notice.setPicture(image);
    }
    // Comes after the picture has been read, and also runs when it could not be decoded.
    deleteReminderFiles(notice);
}

// Called when a reminder is taken and again when a notice is marked seen; deleting a file that is
// already gone does no harm.
void SxAdvertisementClass::deleteReminderFiles(const SxKorvNotification& notice)
{
    const auto& id = notice.getNotificationID();
    if (! SxKorvNotification::isAcceptableId(id))
        return;
    const auto folder = getReminderFolder();
    if (folder == juce::File())
        return;
    folder.getChildFile(id + pictureSuffix).deleteFile();
    folder.getChildFile(id + reminderSuffix).deleteFile();
    // A reminder file named otherwise than its id goes too.
    if (notice.sourceFile.isAChildOf(folder))
        notice.sourceFile.deleteFile();
}

void SxAdvertisementClass::handleAsyncUpdate()
{
    // The thread triggered this as its last step.
    noticeThread.reset();
    // Tested again here because the thread may have ended without getting a picture, and a fetched
    // notice has not been through the filter in startNotices.
    if (currentNotice == nullptr || ! currentNotice->hasPicture() || ! currentNotice->passesFilter())
        return;
    if (currentNotice->getNotificationID().isNotEmpty())
        showNotice(*currentNotice);
}

void SxAdvertisementClass::showNotice(SxKorvNotification& notice)
{
    auto* frame = getParentComponent();
    auto* products = frame != nullptr ? findDescendantNamed(*frame, "productsButton") : nullptr;
    auto* button = notice.makeReadyButton();
    // Without the products button or a ready button nothing is shown, and the notice is not marked
    // seen.
    if (products == nullptr || button == nullptr || callOut != nullptr)
        return;

    const auto& picture = notice.getPicture();
    const auto fitted = fitNoticePicture(picture.getWidth(), picture.getHeight());
    content = std::make_unique<SxComponent>();
    // A 1024 x 768 picture is fitted to 512 x 384, which makes the content 513 x 385; the
    // expression below stretches the button over all of it.
    content->setSize(fitted.getWidth() + 1, fitted.getHeight() + 1);
    content->addAndMakeVisible(button);
    setBoundsFromExpression(button, "0, 0, left + parent.width, top + parent.height");

    // The button's bounds are relative to its own parent, which may lie deep inside the frame, so
    // they are converted to the frame's coordinates.
    const auto target = frame->getLocalArea(products->getParentComponent(), products->getBounds());
    callOut = std::make_unique<SxCallOutBox>(content.get(), target, frame, false);
    callOut->dismissListener = this;
    // buttonClicked and the destructor end the modal state through the registered frame too, so
    // the ways in and out must be changed together.
    if (auto* registered = getRegisteredFrame())
        registered->enterPanelModalState(callOut.get(), false);
    else
        callOut->enterModalState(false);
}

void SxAdvertisementClass::buttonClicked(juce::Button*)
{
    markNoticeSeen();
    // Takes the button out of the content before the box goes, because the notice keeps the
    // button.
    removeNoticeContent();
    if (callOut == nullptr)
        return;
    // Ending the modal state may report a dismissal, which would enter this method a second time.
    callOut->dismissListener = nullptr;
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(callOut.get());
    else if (callOut->isCurrentlyModal(false))
        callOut->exitModalState(0);
    // This may run inside the box's own dismissal: it goes on a later turn.
    juce::Component::SafePointer<SxCallOutBox> box(callOut.release());
    box->setVisible(false);
    // The release above has already emptied callOut, so a new check may start before this runs.
    // The safe pointer turns null if the box is deleted earlier, and deleting null does nothing.
    juce::MessageManager::callAsync([box] { delete box.getComponent(); });
}

void SxAdvertisementClass::controlChanged(juce::Component* component)
{
    // The pointer is compared without being used, and a late report finds callOut empty and is
    // ignored.
    if (component != nullptr && component == callOut.get())
        buttonClicked(nullptr);
}

void SxAdvertisementClass::removeNoticeContent()
{
    if (content == nullptr)
        return;
    // The ready button stays with its notice.
    content->removeAllChildren();
    // The content is owned here, so it is taken out of its parent before it is destroyed.
    if (content->getParentComponent() != nullptr)
        content->getParentComponent()->removeChildComponent(content.get());
    content.reset();
}

bool SxAdvertisementClass::isNoticeSeen(const SxKorvNotification& notice)
{
    const auto& id = notice.getNotificationID();
    // An unacceptable id counts as not seen. The file is read anew on each call, so there is no
    // cached copy to keep in step.
    return SxKorvNotification::isAcceptableId(id) && readSeenFlags().getBoolValue(id, false);
}

void SxAdvertisementClass::markNoticeSeen()
{
    if (currentNotice == nullptr || ! SxKorvNotification::isAcceptableId(currentNotice->getNotificationID()))
        return;
    deleteReminderFiles(*currentNotice);
    // The stored flags are read first because the whole file is rewritten, and the flags of other
    // notices must stay in it.
    auto flags = readSeenFlags();
    flags.setBool(currentNotice->getNotificationID(), true);
    writeSeenFlags(flags);
}
