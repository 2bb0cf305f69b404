#pragma once

#include <string>

#include "engine/ui/container.h"

namespace engine {

// Places its children in rows of `columns` cells, "h_separation" and "v_separation" pixels apart
// (theme constants). A column is as wide as its widest child minimum and a row as tall as its
// tallest; columns (rows) holding a child that expands horizontally (vertically) share the room
// left over equally.
class GridContainer : public Container {
public:
    GridContainer();
    explicit GridContainer(std::string name);
    const char* get_class_name() const override { return "GridContainer"; }

    // At least 1.
    void set_columns(int columns);
    int get_columns() const { return columns_; }

protected:
    Vector2 _get_minimum_size() const override;
    void _sort_children() override;

private:
    struct Lines {
        std::vector<float> col_min, row_min;
        std::vector<bool> col_expand, row_expand;
    };
    Lines measure(const std::vector<Control*>& children) const;

    int columns_ = 1;
};

} // namespace engine
