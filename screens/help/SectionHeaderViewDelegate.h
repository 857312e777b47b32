#pragma once

class QVRHelpHeaderView;

// What a help header tells when the user opens or closes its section; both are optional.
class SectionHeaderViewDelegate {
public:
    virtual ~SectionHeaderViewDelegate() = default;
    virtual void sectionHeaderViewSectionOpened(QVRHelpHeaderView& headerView, int section) {}
    virtual void sectionHeaderViewSectionClosed(QVRHelpHeaderView& headerView, int section) {}
};
