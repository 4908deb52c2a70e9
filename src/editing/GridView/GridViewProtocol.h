#pragma once
// What a grid view reports: taps (also when a pan starts) and the start and end of editing. All optional.

class GridView;

class GridViewProtocol {
public:
    virtual ~GridViewProtocol() = default;
    virtual void gridViewDidTapped(GridView& gridView) { (void)gridView; }
    virtual void gridViewDidStartEditing(GridView& gridView) { (void)gridView; }
    virtual void gridViewDidEndEditing(GridView& gridView) { (void)gridView; }
};
