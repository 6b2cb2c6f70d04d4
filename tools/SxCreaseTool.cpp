/*
 * Draws crease and fold lines over the canvas and lets the pointer create, select, move, clone,
 * delete and edit them. A press fixes dragMode, the drag changes the selected segment by that
 * mode, and the release reports the change to the owner or runs the pressed button. Segments and
 * crease descriptions are two parallel lists joined by index, with selectedIndex pointing into
 * both and -1 for no selection. Editor controls hold pointers into the description list, so code
 * that adds or removes entries closes the editor before touching the lists.
 */
#include "tools/SxCreaseTool.h"

#include "tools/SxSegmentHitTest.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxLabelSegmentController.h"
#include "ui/kit/SxLabelTwoSliders.h"
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxSlider.h"

#include <cmath>

namespace creasetool
{
    constexpr float knobSide = 10.0f;
    // A dragged line's repaint reaches past its ends by the buttons' size and a little more.
    constexpr float dragRepaintMargin = 22.0f + 5.0f;
    constexpr int editorWidth = 250;
    constexpr int editorHeight = 220;
    constexpr float editorBoxOpacity = 0.75f;
    constexpr int editorTargetGap = 20;
    // Content this high or lower gets the compact controls.
    constexpr int compactContentHeight = 149;
    constexpr int segmentRowHeight = 50;
    constexpr int compactSegmentRowHeight = 33;

    const juce::Colour lineShadow = juce::Colour(40, 40, 40).withAlpha((juce::uint8) 100);
    const juce::Colour lineColour = juce::Colours::white.withAlpha((juce::uint8) 155);
    const juce::Colour knobFill = juce::Colours::white.withAlpha((juce::uint8) 230);
    const juce::Colour knobOutline = juce::Colour(40, 40, 40).withAlpha((juce::uint8) 75);

    // The direction is derived from the two ends, so it is refreshed here and again after each
    // change of an end.
    SxSegment segmentBetween(const SxPoint& a, const SxPoint& b)
    {
        SxSegment s(a, b);
        s.updateDirection();
        return s;
    }

}

// The two list references are bound once and cannot be pointed elsewhere later. The owner must
// therefore keep the same two vectors alive for as long as the tool uses them.
SxCreaseTool::SxCreaseTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                           const juce::Image& down, SxCreaseToolCallback* creaseOwner, CanvasToolFrame& frame)
    : SxHandleTool(componentName, normal, over, down, frame), owner(creaseOwner),
      segments(creaseOwner != nullptr ? creaseOwner->getSegments() : ownSegments),
      creases(creaseOwner != nullptr ? creaseOwner->getCreases() : ownCreases)
{
}

SxCreaseTool::~SxCreaseTool()
{
    // The box would call back into a freed tool, and its content would stay
    // in the frame. Controls built into an owner's content report to this
    // tool, so they go with it (closeEditor).
    closeEditor();
}

//==============================================================================
bool SxCreaseTool::isValidIndex(int index) const noexcept
{
    return index >= 0 && index < (int) segments.size();
}

// A damaged project may hold fewer descriptions than lines.
bool SxCreaseTool::hasCrease(int index) const noexcept { return index >= 0 && index < (int) creases.size(); }

SxPoint SxCreaseTool::imagePosition(const juce::MouseEvent& event) const { return toImage(viewPointOf(event)); }

// Without a selection this gives the view origin, which is no real position. Button code goes
// through buttonShown first, so no button is placed there.
SxPoint SxCreaseTool::selectedMidpointView() const
{
    return isValidIndex(selectedIndex) ? toView(segmentMidpoint(segments[(size_t) selectedIndex]))
                                       : SxPoint(0.0f, 0.0f);
}

bool SxCreaseTool::buttonShown(int buttonKind) const
{
    if (simpleMode || ! isValidIndex(selectedIndex))
        return false;
    return buttonKind != editButton || editButtonShown;
}

// The square is worked out afresh from the selected line's midpoint at each call, so painting and
// hit testing agree while the line or the zoom changes. No check is made that the button is shown.
juce::Rectangle<float> SxCreaseTool::buttonSquare(int buttonKind) const
{
    return floatingButtonSquare(selectedMidpointView(), buttonKind, editButtonShown);
}

juce::Rectangle<float> SxCreaseTool::getButtonHitRect(int buttonKind) const
{
    // An empty rectangle contains no point, so a hidden button cannot be hit in hitTestSelected.
    if (! buttonShown(buttonKind))
        return {};
    return buttonSquare(buttonKind).expanded(buttonHitMargin);
}

//==============================================================================
// Lines

void SxCreaseTool::selectSegment(int index)
{
    // The index is stored before the owner is told, so an owner that asks for the selection during
    // the call reads the new one. The index is not checked; -1 is passed on when no line is left.
    selectedIndex = index;
    if (owner != nullptr)
        owner->segmentSelected(index);
}

void SxCreaseTool::notifyCreasesChanged()
{
    if (owner != nullptr)
        owner->creasesChanged(selectedIndex);
}

bool SxCreaseTool::closeEditorBeforeListChange()
{
    // Read before closeEditor, which empties editorControls and would make the answer false each
    // time.
    const bool ownerContentHadControls = ! ownsEditorContent && ! editorControls.empty();
    closeEditor();
    return ownerContentHadControls;
}

void SxCreaseTool::rebuildOwnerControlsAfterListChange(bool ownerContentHadControls)
{
    if (ownerContentHadControls && hasCrease(selectedIndex))
        buildEditorControls(selectedIndex);
}

// Adds the line and selects it but does not report a change; a drawn line is reported when its
// drag is released. Without an owner no description is added, so hasCrease stays false for the
// line and openEditor does nothing for it.
void SxCreaseTool::addSegment(const SxPoint& pt1, const SxPoint& pt2)
{
    const bool rebuildOwnerControls = closeEditorBeforeListChange();
    segments.push_back(creasetool::segmentBetween(pt1, pt2));
    if (owner != nullptr)
    {
        SxCreaseData crease;
        owner->initCreaseData(crease);
        creases.push_back(crease);
    }
    selectSegment((int) segments.size() - 1);
    rebuildOwnerControlsAfterListChange(rebuildOwnerControls);
}

// Removes the same index from both lists to keep the later entries paired. The selection is left
// as it was: after deleting index 2 of three lines, selectedIndex is still 2 and out of range
// until the caller selects another, as releaseWithOnePointer does.
void SxCreaseTool::deleteSegment(int index)
{
    if (! isValidIndex(index))
        return;
    const bool rebuildOwnerControls = closeEditorBeforeListChange();
    if (hasCrease(index))
        creases.erase(creases.begin() + index);
    segments.erase(segments.begin() + index);
    rebuildOwnerControlsAfterListChange(rebuildOwnerControls);
    repaintDocument();
}

void SxCreaseTool::cloneSelected()
{
    if (! isValidIndex(selectedIndex))
        return;
    // Line and description are copied by value, because the push_back calls below may move the
    // vectors' elements and leave a reference dangling.
    SxSegment copy = segments[(size_t) selectedIndex];
    // Both ends shift by the same amount, so length and angle stay: an end at (10, 20) goes to
    // (60, 70).
    copy.mPt1 = SxPoint(copy.mPt1.x + cloneOffset, copy.mPt1.y + cloneOffset);
    copy.mPt2 = SxPoint(copy.mPt2.x + cloneOffset, copy.mPt2.y + cloneOffset);
    copy.updateDirection();

    // A line without a description (a damaged project) gets a new one.
    SxCreaseData crease;
    const bool described = hasCrease(selectedIndex);
    if (described)
        crease = creases[(size_t) selectedIndex];
    else if (owner != nullptr)
        owner->initCreaseData(crease);
    const int index = (int) segments.size();
    const bool rebuildOwnerControls = closeEditorBeforeListChange();
    segments.push_back(copy);
    if (described || owner != nullptr)
        creases.push_back(crease);
    // The clone is selected before the change is reported, so the owner receives the clone's
    // index.
    selectSegment(index);
    rebuildOwnerControlsAfterListChange(rebuildOwnerControls);
    notifyCreasesChanged();
}

void SxCreaseTool::setActive(bool shouldBeActive)
{
    if (! shouldBeActive)
    {
        SxHandleTool::setActive(false);
        return;
    }
    // Activation ends a pause and selects the first line, or -1 when there are none. Deactivation
    // leaves both values alone in this class.
    paused = false;
    SxHandleTool::setActive(true);
    selectSegment(segments.empty() ? -1 : 0);
}

//==============================================================================
// Painting

void SxCreaseTool::paintOver(juce::Graphics& g, const SxRect&)
{
    if (paused || segments.empty())
        return;
    if (! paintWhileRendering && canvasFrame.isPreviewRendering())
        return;
    // The 3 wide shadow lies under the 1 wide line and shows by one unit on each side, which keeps
    // the line visible on light and dark images.
    for (const auto& s : segments)
    {
        const SxPoint a = toView(s.mPt1), b = toView(s.mPt2);
        const juce::Line<float> line(a.x, a.y, b.x, b.y);
        g.setColour(creasetool::lineShadow);
        g.drawLine(line, 3.0f);
        g.setColour(creasetool::lineColour);
        g.drawLine(line, 1.0f);
    }
    if (! isValidIndex(selectedIndex))
        return;

    const auto& selected = segments[(size_t) selectedIndex];
    // The midpoint comes first, so on a very short line the end knobs are painted over it.
    for (const SxPoint& p : { segmentMidpoint(selected), selected.mPt1, selected.mPt2 })
    {
        const SxPoint v = toView(p);
        const juce::Rectangle<float> knob(v.x - creasetool::knobSide * 0.5f, v.y - creasetool::knobSide * 0.5f,
                                          creasetool::knobSide, creasetool::knobSide);
        g.setColour(creasetool::knobFill);
        g.fillEllipse(knob);
        g.setColour(creasetool::knobOutline);
        g.drawEllipse(knob, 2.0f);
    }
    // The buttons sit by the midpoint and would travel with the line, so they are left out until
    // the drag ends.
    if (dragging || simpleMode)
        return;
    // Images are drawn with the current colour's opacity, and the knob outline has just set a
    // mostly transparent one. Without this reset the button images would be faint.
    g.setOpacity(1.0f);
    for (int kind : { deleteButton, cloneButton, editButton })
        if (buttonShown(kind))
            g.drawImage(floatingButtonImage(kind), buttonSquare(kind));
}

//==============================================================================
// Pointer

int SxCreaseTool::hitTestSelected(const SxPoint& p, const SxPoint& viewPoint) const
{
    const auto& s = segments[(size_t) selectedIndex];
    const float r = pickRadius();
    // Simple mode has no buttons and no midpoint grip: the line itself is
    // picked within the pick radius.
    if (simpleMode)
    {
        // The ends are tested before the line, because a point near an end is also near the line
        // and would otherwise move all of it.
        if (pointDistance(p, s.mPt1) < r)
            return dragFirstEnd;
        if (pointDistance(p, s.mPt2) < r)
            return dragSecondEnd;
        return s.distanceToPoint(p) < r ? dragWholeLine : dragNothingHit;
    }
    const std::pair<int, int> buttons[] = { { cloneButton, dragCloneButton },
                                            { editButton, dragEditButton },
                                            { deleteButton, dragDeleteButton } };
    // Buttons win over the grips beneath them. Where two grown squares overlap, the one listed
    // first is taken.
    for (const auto& [kind, mode] : buttons)
        if (getButtonHitRect(kind).contains(viewPoint.x, viewPoint.y))
            return mode;
    switch (hitTestSegmentHandles(s, p, r))
    {
        case SxSegmentPart::firstEnd: return dragFirstEnd;
        case SxSegmentPart::secondEnd: return dragSecondEnd;
        case SxSegmentPart::body: return dragWholeLine;
        default: return dragNothingHit;
    }
}

void SxCreaseTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    // Reset even while paused: the release then finds dragNothingHit and toggles the pause, so a
    // tap on a paused tool brings the lines back.
    dragMode = dragNothingHit;
    dragging = false;
    pressPoint = lastDragPoint = imagePosition(event);
    if (paused)
        return;

    // The selected line is tried before the others, so it keeps the pointer where lines cross.
    if (isValidIndex(selectedIndex))
        dragMode = hitTestSelected(pressPoint, SxPoint(event.position.x, event.position.y));
    if (dragMode == dragNothingHit)
    {
        const int near = findSegmentNear(segments, pressPoint, pickRadius());
        if (near >= 0)
        {
            selectSegment(near);
            // This press just selects. No branch of the drag or the release acts on this mode, so
            // moving the line takes a second press.
            dragMode = dragOtherLineSelected;
        }
    }
    repaintDocument();
}

juce::Rectangle<float> SxCreaseTool::lineViewArea(const SxPoint& a, const SxPoint& b) const
{
    const SxPoint va = toView(a), vb = toView(b);
    // The corners may come in either order. View ends (100, 50) and (40, 50) give x from 13 to 127
    // and y from 23 to 77, so a level line still gets an area with height.
    return juce::Rectangle<float>(juce::Point<float>(va.x, va.y), juce::Point<float>(vb.x, vb.y))
        .expanded(creasetool::dragRepaintMargin);
}

void SxCreaseTool::documentMouseDrag(const juce::MouseEvent& event)
{
    // A press on a button stays a button press however far the pointer moves, and its action runs
    // at release.
    if (dragMode == dragDeleteButton || dragMode == dragCloneButton || dragMode == dragEditButton)
        return;
    // Set before the base class handles the event, so a repaint caused by this drag already leaves
    // the buttons out.
    if (getDocument() != nullptr)
        dragging = true;
    SxHandleTool::documentMouseDrag(event);
}

void SxCreaseTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    const SxPoint c = imagePosition(event);
    const bool hasLine = isValidIndex(selectedIndex);
    // Taken before the line changes, so the repaint below also clears its former place. When a new
    // line is drawn, this covers the previously selected line, whose knobs must go.
    const auto oldArea = hasLine ? lineViewArea(segments[(size_t) selectedIndex].mPt1,
                                                segments[(size_t) selectedIndex].mPt2)
                                 : lineViewArea(pressPoint, c);
    if (paused || ! (dragMode == dragNothingHit || hasLine))
        return;

    // The distance must exceed the minimum; at exactly 10 image pixels no line is made yet. A
    // shorter drag stays dragNothingHit and its release toggles the pause like a tap.
    if (dragMode == dragNothingHit && pointDistance(c, pressPoint) > newLineMinimumLength)
    {
        addSegment(pressPoint, c);
        // The rest of the same drag now pulls the new line's far end, and the release reports the
        // line as it does for a moved end.
        dragMode = dragSecondEnd;
    }
    else if (hasLine && (dragMode == dragFirstEnd || dragMode == dragSecondEnd))
    {
        auto& s = segments[(size_t) selectedIndex];
        (dragMode == dragFirstEnd ? s.mPt1 : s.mPt2) = c;
        s.updateDirection();
    }
    else if (hasLine && dragMode == dragWholeLine)
    {
        auto& s = segments[(size_t) selectedIndex];
        // The step is taken from the previous drag point, not the press: from (100, 100) to (104,
        // 97) both ends move by (4, -3). lastDragPoint must be updated after each step, or the
        // movement would add up repeatedly.
        const float dx = c.x - lastDragPoint.x, dy = c.y - lastDragPoint.y;
        s.mPt1 = SxPoint(s.mPt1.x + dx, s.mPt1.y + dy);
        s.mPt2 = SxPoint(s.mPt2.x + dx, s.mPt2.y + dy);
        s.updateDirection();
    }

    // Checked again because addSegment may have just made the first selection, which hasLine does
    // not know of.
    if (isValidIndex(selectedIndex))
    {
        const auto& s = segments[(size_t) selectedIndex];
        lastDragPoint = c;
        canvas->repaint(oldArea.getUnion(lineViewArea(s.mPt1, s.mPt2)).getSmallestIntegerContainer());
    }
}

void SxCreaseTool::documentMouseUp(const juce::MouseEvent& event)
{
    if (getDocument() == nullptr)
        return;
    SxHandleTool::documentMouseUp(event);
    // releaseWithOnePointer chooses its action by dragMode, so the mode is reset after the base
    // class has handled the event.
    dragMode = dragReleased;
    dragging = false;
}

void SxCreaseTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    switch (dragMode)
    {
        case dragNothingHit: paused = ! paused; break;
        case dragFirstEnd:
        case dragSecondEnd: notifyCreasesChanged(); break;
        case dragWholeLine:
            // This is the straight distance from press to release, not the path travelled. A
            // release 3 across and 4 down is exactly 5 and is reported.
            if (pointDistance(imagePosition(event), pressPoint) >= moveReportThreshold)
                notifyCreasesChanged();
            break;
        case dragDeleteButton:
            if (isValidIndex(selectedIndex))
            {
                deleteSegment(selectedIndex);
                // The last remaining line becomes selected: of three lines, index 1. With none
                // left this passes -1, and the report below carries -1 too.
                selectSegment((int) segments.size() - 1);
                notifyCreasesChanged();
            }
            break;
        case dragCloneButton: cloneSelected(); break;
        case dragEditButton: openEditor(selectedIndex); break;
        default: break;
    }
    // The repaint is carried out later, when documentMouseUp has cleared dragging, so the buttons
    // return with it.
    repaintDocument();
}

//==============================================================================
// Editor

void SxCreaseTool::controlChanged(juce::Component* control)
{
    // The call-out box reports through the same callback as the controls in it. The null test
    // matters because with no box open, a null control would compare equal to the absent box.
    if (control != nullptr && control == callOutBox.get())
    {
        closeEditor();
        return;
    }
    notifyCreasesChanged();
}

void SxCreaseTool::sliderValueChanged(juce::Slider*) { notifyCreasesChanged(); }

void SxCreaseTool::closeEditor()
{
    // The box goes first, while the content it shows still exists.
    closeEditorCallOut(callOutBox);
    if (ownsEditorContent)
    {
        // The safe pointer reads null if the content is already gone, and deleting null does
        // nothing.
        delete editorContent.getComponent();
        editorContent = nullptr;
        ownsEditorContent = false;
    }
    else
    {
        removeControlsFromOwnerContent();
    }
    editorControls.clear();
}

void SxCreaseTool::removeControlsFromOwnerContent()
{
    // The owner's content stays, but its controls write into the crease list
    // and report to this tool: none may outlive the editor.
    if (editorControls.empty())
        return;
    // The layout is reset while the controls still exist. Any control deleted by then reads null
    // below and is not deleted twice. editorContent itself is kept, so controls can be built into
    // it again.
    if (auto* layout = editorContent.getComponent())
        layout->resetLayout(0, 0);
    for (auto& control : editorControls)
        delete control.getComponent();
}

void SxCreaseTool::setEditorContent(SxLayoutComponent* content)
{
    // Owned content is deleted before the pointer is replaced. Otherwise ownsEditorContent would
    // stay true and the next closeEditor would delete the caller's component. No controls are
    // built here; that takes a call to buildEditorControls.
    if (ownsEditorContent && content != editorContent.getComponent())
        closeEditor();
    editorContent = content;
}

void SxCreaseTool::openEditor(int index)
{
    auto* canvas = getDocument();
    auto* parent = canvasFrame.getPopupParent();
    // Checked before closeEditor, so a call that cannot open an editor leaves the present one
    // standing.
    if (! hasCrease(index) || ! isValidIndex(index) || canvas == nullptr || parent == nullptr)
        return;
    closeEditor();

    const SxPoint m = toView(segmentMidpoint(segments[(size_t) index]));
    const auto at = parent->getLocalPoint(canvas, juce::Point<float>(m.x, m.y)).toInt();

    auto* content = new SxLayoutComponent(false, false);
    content->resetLayout(-5, -10);
    // The size must be set before the controls are built, since buildEditorControls chooses the
    // set by height: 220 is above 149 and gives the full one.
    content->setSize(creasetool::editorWidth, creasetool::editorHeight);
    editorContent = content;
    ownsEditorContent = true;
    buildEditorControls(index);

    // In a parent 800 high, a midpoint at 560 gives 560 + 20 + 220 = 800, which counts as reaching
    // the bottom, so the target goes above at 540. At 559 it goes below, at 579.
    const bool reachesBottom = at.y + creasetool::editorTargetGap + content->getHeight() >= parent->getHeight();
    const int targetY = reachesBottom ? at.y - creasetool::editorTargetGap : at.y + creasetool::editorTargetGap;
    showEditorCallOut(callOutBox, content, juce::Rectangle<int>(at.x - 1, targetY, 5, 5), parent,
                      "SegmentEditCalloutBox", creasetool::editorBoxOpacity, this);
}

void SxCreaseTool::keepControl(juce::Component* control) { editorControls.emplace_back(control); }

void SxCreaseTool::buildEditorControls(int index)
{
    auto* layout = editorContent.getComponent();
    if (layout == nullptr || ! hasCrease(index))
        return;
    editorControls.clear();
    // The controls receive addresses of this element's fields, so they edit the description in
    // place and the callbacks have just the change to report.
    auto& crease = creases[(size_t) index];
    if (layout->getHeight() > creasetool::compactContentHeight)
        buildFullControls(*layout, crease);
    else
        buildCompactControls(*layout, crease);
    layout->finishLayout();
    // Runs last, when the controls have their value pointers and places.
    updateEditorControls();
}

void SxCreaseTool::buildFullControls(SxLayoutComponent& layout, SxCreaseData& crease)
{
    layout.resetLayout(-5, 0);
    const int rowWidth = layout.getController()->getWidth() - 10;
    auto addChoice = [&](const char* name, const char* caption, int* value, const char* choices) {
        auto* row = new SxLabelSegmentController(name, caption, value, false, false);
        row->setSize(rowWidth, creasetool::segmentRowHeight);
        row->setSegmentsFromText(choices);
        row->controlChangedCallback = this;
        keepControl(row);
        layout.addControl(row, false);
    };
    addChoice("bulbStyleSegment", "Crease Style", &crease.creaseType, "Crease,Fold");
    addChoice("foldDirection", "Direction", &crease.wayUp, "Down,Up");

    auto addSlider = [&](const char* name, const char* caption, float* value) {
        auto* row = new SxLabelSlider(name, nullptr, caption, false);
        row->setValuePointer(value);
        row->addSliderListener(this);
        keepControl(row);
        layout.addControl(row, false);
    };
    addSlider("depthSlider", "Depth", &crease.depth);
    addSlider("crinkleSlider", "Crinkle", &crease.unevenness);
    addSlider("widthSlider", "Width", &crease.width);
}

void SxCreaseTool::buildCompactControls(SxLayoutComponent& layout, SxCreaseData& crease)
{
    layout.resetLayout(0, 15);
    setBoundsFromExpression(layout.getController(), "10, 4, left + parent.width - 20, top + parent.height");
    // The controller's bounds must be set first, as its width decides the row width. A controller
    // 230 wide gives each of the paired choices 110.
    const int rowWidth = (layout.getController()->getWidth() - 10) / 2;
    auto makeChoice = [&](const char* name, int* value, const char* choices) {
        auto* row = new SxLabelSegmentController(name, {}, value, false, false);
        row->setSize(rowWidth, creasetool::compactSegmentRowHeight);
        row->setSegmentsFromText(choices);
        row->controlChangedCallback = this;
        keepControl(row);
        return row;
    };
    auto* style = makeChoice("bulbStyleSegment", &crease.creaseType, "Crease,Fold");
    auto* direction = makeChoice("foldDirection", &crease.wayUp, "Down,Up");
    layout.addControlPair(style, direction, false);

    // One control carries all three values here, where the full set uses a slider row for each, so
    // it is kept and laid out once.
    auto* sliders = new SxLabelThreeSliders("outlineSmoothingStrengthAndWidthSlider", nullptr, "Depth", "Crinkle",
                                            "Width");
    sliders->setValuePointer(&crease.depth);
    sliders->setSecondValuePointer(&crease.unevenness);
    sliders->setThirdValuePointer(&crease.width);
    sliders->addSliderListenerToAll(this);
    keepControl(sliders);
    layout.addControl(sliders, false);
}

void SxCreaseTool::updateEditorControls()
{
    // A deleted control reads null and the cast then gives null, so it is skipped like a control
    // that is not an SxUpdateComponent.
    for (auto& control : editorControls)
        if (auto* bound = dynamic_cast<SxUpdateComponent*>(control.getComponent()))
            bound->updateComponent();
}
