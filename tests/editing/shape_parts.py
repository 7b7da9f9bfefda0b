"""What the divide oracles share: a shapely geometry taken apart into its points and line strings."""


def parts_of(g):
    """The points and line strings a geometry is made of, collections opened all the way down."""
    if g.is_empty:
        return []
    if g.geom_type in ("Point", "LineString"):
        return [g]
    return [q for part in g.geoms for q in parts_of(part)]
